// Gathering a developer's player's libraries on Linux: the loader is asked
// through ldd, which runs it in its listing mode; the player is not
// started.
#include "disk/DiskLibraries.h"

#include "platform/linux/ChildProcess.h"
#include "platform/linux/UniqueFd.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

// POSIX has the program declare this itself; the headers need not.
extern char** environ;

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

// The environment without what would steer the loader away from what the
// listener's machine does: LD_LIBRARY_PATH, LD_PRELOAD and the like.
[[nodiscard]] std::vector<char*> loaderEnvironment() {
  // The entries are pointers into the live environment, not copies, so the list is good only while
  // the environment stays unchanged.
  std::vector<char*> kept;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "LD_", 3) != 0) kept.push_back(*entry);
  }
  // posix_spawnp finds the end of the environment by this null.
  kept.push_back(nullptr);
  return kept;
}

// What ldd prints for `program`, or nothing when it cannot run or fails.
[[nodiscard]] std::optional<std::string> listingOf(const fs::path& program) {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) return std::nullopt;
  // From here each end has an owner, so every return below closes both.
  UniqueFd reading(ends[0]);
  UniqueFd writing(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writing.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, reading.get());
  std::string path = program.string();
  std::array<char*, 3> arguments{const_cast<char*>("ldd"), path.data(), nullptr};
  std::vector<char*> environment = loaderEnvironment();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "ldd", &actions, nullptr, arguments.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading starts. While it is open the pipe never
  // reports its end, and the loop below would wait forever after ldd had finished.
  writing.reset();
  if (spawned != 0) return std::nullopt;
  std::string output;
  std::array<char, 4096> buffer{};
  // The pipe is emptied before the child is waited for: a listing larger than the pipe holds would
  // otherwise block ldd in its write while this side waited for it to exit.
  for (ssize_t got; (got = ::read(reading.get(), buffer.data(), buffer.size())) != 0;) {
    // A signal can interrupt the read without anything being wrong, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    output.append(buffer.data(), static_cast<size_t>(got));
  }
  // Reaps the child as well. A status other than 0 discards whatever was printed.
  if (waitForChild(child) != 0) return std::nullopt;
  return output;
}

[[nodiscard]] std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool canGatherLibraries() { return true; }

std::optional<std::vector<SharedLibrary>> neededLibraries(const fs::path& program, std::string& problem) {
  const std::optional<std::string> listing = listingOf(program);
  if (!listing) {
    problem = program.string() + ": ldd cannot list its libraries (is it a Linux program for this machine?)";
    return std::nullopt;
  }
  std::vector<SharedLibrary> libraries;
  size_t start = 0;
  while (start < listing->size()) {
    // A last line without a newline gives npos, which min turns into the listing's size; start
    // then moves past the end and the loop stops.
    const size_t end = std::min(listing->find('\n', start), listing->size());
    const std::string_view line = trimmed(std::string_view(*listing).substr(start, end - start));
    start = end + 1;
    // "libfoo.so.1 => /path/libfoo.so.1 (0x...)", or "libfoo.so.1 => not found";
    // the loader and the kernel's vdso have no "=>".
    const size_t arrow = line.find(" => ");
    // In "libfoo.so.1 => /lib/libfoo.so.1 (0x7f00)" the arrow is at 11: the first 11 characters
    // are the soname, and the path starts at 15, after the four characters of the arrow.
    if (arrow == std::string_view::npos) continue;
    const std::string soname(line.substr(0, arrow));
    // The address is cut off below at the last " (", so a folder with " (" in its name keeps its
    // whole path.
    std::string_view where = line.substr(arrow + 4);
    if (where.starts_with("not found")) {
      problem = program.string() + " needs " + soname + ", which this machine lacks";
      return std::nullopt;
    }
    where = trimmed(where.substr(0, where.rfind(" (")));
    libraries.push_back({soname, fs::path(where)});
  }
  return libraries;
}

std::optional<std::vector<SharedLibrary>> bundleLibraries(const fs::path& program, const fs::path& libFolder,
                                                          std::string& problem) {
  std::optional<std::vector<SharedLibrary>> needed = neededLibraries(program, problem);
  if (!needed) return std::nullopt;
  std::vector<SharedLibrary> bundled;
  std::error_code error;
  // A failure here is not returned at once: the loop skips every library while error is set, and
  // the test after it reports the folder.
  fs::create_directories(libFolder, error);
  for (const SharedLibrary& library : *needed) {
    if (isDesktopBase(library.soname) || error) continue;
    const fs::path target = libFolder / library.soname;
    // The file behind the links, say libfoo.so.1.2.3, is copied under its soname libfoo.so.1, the
    // name the loader looks for. If canonical fails it gives an empty path, which copy_file
    // refuses, so the failure still ends up in error.
    fs::copy_file(fs::canonical(library.path, error), target, fs::copy_options::overwrite_existing, error);
    // The loader needs a library to be readable, not executable.
    if (!error) fs::permissions(target, fs::perms(0644), error);
    if (error) {
      problem = library.path.string() + ": " + error.message();
      return std::nullopt;
    }
    // The path returned is that of the copy, not of the library it came from.
    bundled.push_back({library.soname, target});
  }
  if (error) {
    problem = libFolder.string() + ": " + error.message();
    return std::nullopt;
  }
  return bundled;
}

bool loadsFromFolder(const fs::path& program, const fs::path& libFolder, std::string& problem) {
  std::optional<std::vector<SharedLibrary>> needed = neededLibraries(program, problem);
  if (!needed) return false;
  std::error_code error;
  // Both sides of the comparison are resolved, so a link somewhere in the disk's path does not
  // make a library in lib/ look as if it came from elsewhere.
  const fs::path folder = fs::canonical(libFolder, error);
  for (const SharedLibrary& library : *needed) {
    // Base libraries come from the machine by design. A program that needs nothing else passes.
    if (isDesktopBase(library.soname)) continue;
    if (fs::canonical(library.path, error).parent_path() != folder) {
      problem = program.string() + " loads " + library.soname + " from " + library.path.parent_path().string() +
                ", not from its lib folder: it was not linked to look there ($ORIGIN/lib)";
      return false;
    }
  }
  return true;
}

}  // namespace larkspin::kit
