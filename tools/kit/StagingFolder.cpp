#include "StagingFolder.h"

#include <cstdint>
#include <random>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace larkspin::kit {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMark = ".partial-";
constexpr size_t kDigits = 16;
// A name of at most 255 bytes, with room for the mark and the digits.
constexpr size_t kMaxStem = 200;

[[nodiscard]] std::string stemOf(const std::string& name) {
  // Built by appending: GCC 12 at -O3 misreads "." + substr(...) as an overlapping copy.
  std::string stem(1, '.');
  stem.append(name, 0, kMaxStem);
  stem.append(kMark);
  return stem;
}

[[nodiscard]] std::string randomDigits() {
  std::random_device random;
  const uint64_t bits = (static_cast<uint64_t>(random()) << 32) ^ random();
  constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (int shift = 60; shift >= 0; shift -= 4) digits += kHex[(bits >> shift) & 0xFu];
  return digits;
}

}  // namespace

#ifdef _WIN32

// On Windows a live run's open files cannot be removed, which keeps its
// staging folder: no lock is needed.
struct StagingFolder::Lock {};

namespace {

[[nodiscard]] bool makePrivateFolder(const fs::path& path, std::error_code& error) {
  return fs::create_directory(path, error);
}

[[nodiscard]] std::unique_ptr<StagingFolder::Lock> lockFolder(const fs::path&) { return {}; }

void removeIfStale(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

#else

struct StagingFolder::Lock {
  explicit Lock(int descriptor) : fd(descriptor) {}
  ~Lock() { ::close(fd); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  int fd;
};

namespace {

// mkdir never follows a link and fails on any name already there.
[[nodiscard]] bool makePrivateFolder(const fs::path& path, std::error_code& error) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  error = std::error_code(errno, std::generic_category());
  return false;
}

// An exclusive lock on the folder, held until the lock goes (or the
// process ends, however it ends); null when another holds it.
[[nodiscard]] std::unique_ptr<StagingFolder::Lock> lockFolder(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto lock = std::make_unique<StagingFolder::Lock>(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return nullptr;
  return lock;
}

// A staging place no live run holds: a folder, or the file an earlier
// version of the kit staged in. A link of that name is left alone.
void removeIfStale(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !(fs::is_directory(status) || fs::is_regular_file(status))) return;
  if (!lockFolder(path)) return;
  fs::remove_all(path, error);
}

}  // namespace

#endif

bool StagingFolder::isStagingName(const std::string& entry, const std::string& name) {
  const std::string stem = stemOf(name);
  if (entry.size() != stem.size() + kDigits || !entry.starts_with(stem)) return false;
  for (size_t i = stem.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

StagingFolder::StagingFolder(fs::path path, std::unique_ptr<Lock> lock, std::unique_ptr<LiveStaging> live)
    : path_(std::move(path)), lock_(std::move(lock)), live_(std::move(live)) {}

std::unique_ptr<StagingFolder> StagingFolder::make(const fs::path& given, const std::string& name,
                                                   const fs::path& madeTarget, std::string& problem) {
  std::error_code error;
  const fs::path folder = fs::absolute(given, error);
  if (error) {
    problem = given.string() + ": " + error.message();
    return nullptr;
  }
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (isStagingName(it->path().filename().string(), name)) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) removeIfStale(path);
  const fs::path target = madeTarget.empty() ? fs::path() : fs::absolute(madeTarget, error);
  // Registered before it exists, so that no moment passes in which an
  // interrupt would leave it behind.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path path = folder / (stemOf(name) + randomDigits());
    auto live = std::make_unique<LiveStaging>(path, target);
    if (!makePrivateFolder(path, error)) {
      if (error == std::errc::file_exists) continue;
      problem = folder.string() + ": " + error.message();
      return nullptr;
    }
    std::unique_ptr<Lock> lock = lockFolder(path);
#ifndef _WIN32
    if (!lock) {
      fs::remove(path, error);
      problem = path.string() + ": cannot be locked";
      return nullptr;
    }
#endif
    return std::unique_ptr<StagingFolder>(new StagingFolder(path, std::move(lock), std::move(live)));
  }
  problem = folder.string() + ": no fresh staging name";
  return nullptr;
}

StagingFolder::~StagingFolder() {
  if (released_) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void StagingFolder::release() {
  released_ = true;
  live_.reset();
}

}  // namespace larkspin::kit
