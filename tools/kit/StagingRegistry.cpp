#include "StagingRegistry.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <cstdlib>
#include <system_error>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace larkspin::kit {

namespace {

constexpr size_t kSlots = 16;
constexpr size_t kPathBytes = 4096;

enum SlotState : int { kFree, kFilling, kLive };

struct Slot {
  std::atomic<int> state{kFree};
  char staging[kPathBytes];
  char madeTarget[kPathBytes];
};

Slot g_slots[kSlots];
std::atomic<int> g_liveCount{0};

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM,
#ifdef _WIN32
                                         SIGBREAK
#else
                                         SIGHUP
#endif
};

[[nodiscard]] bool copyPath(char (&into)[kPathBytes], const std::filesystem::path& path) {
  const std::string text = path.string();
  if (text.size() >= kPathBytes) return false;
  std::memcpy(into, text.c_str(), text.size() + 1);
  return true;
}

#ifdef _WIN32

// On Windows the C runtime calls the handler on a thread of its own: the
// main thread runs on meanwhile, and the removal may allocate.
void removeLivePlaces() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kLive) continue;
    std::error_code ignored;
    std::filesystem::remove_all(slot.staging, ignored);
    if (slot.madeTarget[0] != '\0') std::filesystem::remove(slot.madeTarget, ignored);
  }
}

using Previous = void (*)(int);
std::array<Previous, kSignals.size()> g_previous{};

extern "C" void onSignal(int signal) {
  removeLivePlaces();
  std::_Exit(128 + signal);
}

void installHandlers() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    g_previous[i] = std::signal(kSignals[i], onSignal);
    if (g_previous[i] == SIG_IGN) (void)std::signal(kSignals[i], SIG_IGN);
  }
}

void restoreHandlers() {
  for (size_t i = 0; i < kSignals.size(); ++i) (void)std::signal(kSignals[i], g_previous[i]);
}

#else

// Deep enough for any folder the kit stages (a disk's music keeps the
// maker's sub-folders); each level holds one directory buffer on the stack.
constexpr int kMaxDepth = 32;

// One entry as getdents64 returns it.
struct DirectoryRecord {
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

[[nodiscard]] bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes `name` in the folder `parent`, a folder with everything below it,
// by system calls only (async-signal-safe). Nothing is followed: a link is
// removed as a link.
void removeEntry(int parent, const char* name, int depth) {
  if (::unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  // Removing entries while reading a folder may hide others from the same
  // read, so the folder is read again from its start until a pass finds
  // nothing more.
  for (bool removed = true; removed && depth < kMaxDepth;) {
    removed = false;
    alignas(8) char buffer[2048];
    ::lseek(folder, 0, SEEK_SET);
    for (long got; (got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
      for (long at = 0; at < got;) {
        const auto* record = reinterpret_cast<const DirectoryRecord*>(buffer + at);
        at += record->length;
        if (isDotOrDotDot(record->name)) continue;
        removeEntry(folder, record->name, depth + 1);
        removed = true;
      }
    }
  }
  ::close(folder);
  (void)::unlinkat(parent, name, AT_REMOVEDIR);
}

void removeLivePlaces() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kLive) continue;
    removeEntry(AT_FDCWD, slot.staging, 0);
    if (slot.madeTarget[0] != '\0') (void)::rmdir(slot.madeTarget);
  }
}

std::array<struct sigaction, kSignals.size()> g_previous{};
std::array<bool, kSignals.size()> g_installed{};

extern "C" void onSignal(int signal) {
  const int savedErrno = errno;
  removeLivePlaces();
  // The signal stays blocked until the handler returns; it is delivered
  // again then, with the disposition the process had before.
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == signal && g_installed[i]) (void)::sigaction(signal, &g_previous[i], nullptr);
  }
  (void)::raise(signal);
  errno = savedErrno;
}

void installHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  ::sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) ::sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < kSignals.size(); ++i) {
    g_installed[i] = false;
    if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN) continue;
    g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void restoreHandlers() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (g_installed[i]) (void)::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

#endif

}  // namespace

LiveStaging::LiveStaging(const std::filesystem::path& staging, const std::filesystem::path& madeTarget) {
  for (size_t i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    if (!copyPath(slot.staging, staging) || !copyPath(slot.madeTarget, madeTarget)) {
      slot.state.store(kFree);
      return;
    }
    slot_ = static_cast<int>(i);
    if (g_liveCount.fetch_add(1) == 0) installHandlers();
    slot.state.store(kLive);
    return;
  }
}

LiveStaging::~LiveStaging() {
  if (slot_ < 0) return;
  g_slots[static_cast<size_t>(slot_)].state.store(kFree);
  if (g_liveCount.fetch_sub(1) == 1) restoreHandlers();
}

}  // namespace larkspin::kit
