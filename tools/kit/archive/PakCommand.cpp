// larkspin-kit pak: create, list and extract PAK archives.
#include "KitCommands.h"

#include "vfs/PakDirectory.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::kit {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: larkspin-kit pak create OUT.pak DIR\n"
    "       larkspin-kit pak list ARCHIVE\n"
    "       larkspin-kit pak extract ARCHIVE DIR\n"
    "\n"
    "create   stores every regular file below DIR under its path relative to DIR\n"
    "         ('/' separators), in sorted path order\n"
    "list     prints name<TAB>offset<TAB>stored size<TAB>unpacked size per entry,\n"
    "         in directory order\n"
    "extract  writes every entry below DIR; names that would land outside DIR\n"
    "         (absolute paths, '..') or through a symbolic link already there\n"
    "         are refused; of names the player takes for one (letter case, '\\'\n"
    "         or '/') the first is written, the others are named and skipped\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "larkspin-kit pak: %s\n", message.c_str());
  return 1;
}

std::optional<std::vector<std::byte>> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

bool writeFile(const fs::path& path, std::span<const std::byte> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  int32_t read(void* destination, int32_t count) override {
    const size_t taken = std::min(bytes_.size() - position_, static_cast<size_t>(std::max(count, 0)));
    std::copy_n(bytes_.data() + position_, taken, static_cast<std::byte*>(destination));
    position_ += taken;
    return static_cast<int32_t>(taken);
  }

 private:
  std::span<const std::byte> bytes_;
  size_t position_ = 0;
};

// The archive and its directory, or the one line that says what is wrong.
struct LoadedArchive {
  std::vector<std::byte> bytes;
  std::vector<PakRecord> records;
};

std::optional<LoadedArchive> loadArchive(const std::string& path, std::string& problem) {
  LoadedArchive archive;
  std::optional<std::vector<std::byte>> bytes = readFile(path);
  if (!bytes) {
    problem = path + ": cannot be read";
    return std::nullopt;
  }
  if (bytes->size() > static_cast<size_t>(INT32_MAX)) {
    problem = path + ": larger than a PAK archive can be";
    return std::nullopt;
  }
  archive.bytes = std::move(*bytes);
  MemorySource source(archive.bytes);
  PakListing listing = readPakDirectory(source, static_cast<int32_t>(archive.bytes.size()));
  if (listing.error != PakError::None) {
    problem = path + ": " + std::string(describe(listing.error));
    return std::nullopt;
  }
  for (size_t index = 0; index < listing.records.size(); ++index) {
    if (!listing.records[index].fitsIn(static_cast<int32_t>(archive.bytes.size()))) {
      problem = path + ": entry " + std::to_string(index + 1) + " lies outside the archive";
      return std::nullopt;
    }
  }
  archive.records = std::move(listing.records);
  return archive;
}

int create(const std::string& outPath, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return fail(folder.string() + ": not a folder");
  std::vector<PakSourceFile> files;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    PakSourceFile file;
    file.storedName = it->path().lexically_relative(folder).generic_string();
    std::optional<std::vector<std::byte>> bytes = readFile(it->path());
    if (!bytes) return fail(it->path().string() + ": cannot be read");
    file.bytes = std::move(*bytes);
    files.push_back(std::move(file));
  }
  if (error) return fail(folder.string() + ": " + error.message());
  std::sort(files.begin(), files.end(),
            [](const PakSourceFile& a, const PakSourceFile& b) { return a.storedName < b.storedName; });
  std::vector<std::byte> archive;
  std::string problem;
  if (!buildPakArchive(files, archive, problem)) return fail(problem);
  // Written beside the target and renamed, so a failure never leaves half an archive.
  const fs::path temporary = outPath + ".partial";
  if (!writeFile(temporary, archive)) return fail(outPath + ": cannot be written");
  fs::rename(temporary, outPath, error);
  if (error) return fail(outPath + ": " + error.message());
  return 0;
}

int list(const std::string& archivePath) {
  std::string problem;
  std::optional<LoadedArchive> archive = loadArchive(archivePath, problem);
  if (!archive) return fail(problem);
  for (const PakRecord& record : archive->records)
    std::printf("%s\t%d\t%d\t%d\n", record.storedName.c_str(), record.offset, record.storedSize,
                record.unpackedSize);
  return 0;
}

// A stored name as a path below the target folder, or nothing when it would
// land anywhere else. Backslashes count as separators, as they do in lookups.
std::optional<fs::path> safeRelativePath(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return std::nullopt;
  fs::path relative;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t slash = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, slash - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") relative /= part;
    start = slash + 1;
  }
  if (relative.empty()) return std::nullopt;
  return relative;
}

// An entry to write, at its path below the target folder.
struct PlannedFile {
  fs::path relative;
  const PakRecord* record = nullptr;
};

// Every entry once: of names the file layer takes for one (ASCII letter
// case, '\\' or '/', runs of slashes) the first wins, as in lookups, and the
// others are named on stderr. The names are already known to be safe.
std::vector<PlannedFile> planExtraction(const std::string& archivePath, const std::vector<PakRecord>& records) {
  std::vector<PlannedFile> planned;
  std::map<std::string, const PakRecord*> byLookupName;
  for (const PakRecord& record : records) {
    const fs::path relative = *safeRelativePath(record.storedName);
    const auto [first, isNew] = byLookupName.emplace(normalizedPath(relative.generic_string()), &record);
    if (isNew) {
      planned.push_back({relative, &record});
    } else {
      std::fprintf(stderr, "larkspin-kit pak: %s: entry '%s' skipped, the same name as '%s'\n", archivePath.c_str(),
                   record.storedName.c_str(), first->second->storedName.c_str());
    }
  }
  return planned;
}

// What stands in the way of writing `relative` below root as a plain file
// in plain folders: a component that is a symbolic link (nothing is ever
// written through one, wherever it leads), or one of the wrong kind. Empty
// when nothing does.
std::string obstacleTo(const fs::path& root, const fs::path& relative) {
  fs::path at = root;
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    at /= *part;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    if (status.type() == fs::file_type::not_found) return {};
    if (error) return at.string() + ": " + error.message();
    if (fs::is_symlink(status)) return at.string() + ": a symbolic link, not written through";
    const bool last = std::next(part) == relative.end();
    if (last ? !fs::is_regular_file(status) : !fs::is_directory(status))
      return at.string() + (last ? ": not a regular file" : ": not a folder");
  }
  return {};
}

int extract(const std::string& archivePath, const fs::path& folder) {
  std::string problem;
  std::optional<LoadedArchive> archive = loadArchive(archivePath, problem);
  if (!archive) return fail(problem);
  for (const PakRecord& record : archive->records) {
    if (!safeRelativePath(record.storedName))
      return fail(archivePath + ": entry '" + record.storedName + "' would land outside the target folder");
    if (record.isPacked()) return fail(archivePath + ": entry '" + record.storedName + "' is packed (unsupported)");
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(folder.string() + ": " + error.message());
  const fs::path root = fs::canonical(folder, error);
  if (error) return fail(folder.string() + ": " + error.message());
  const std::vector<PlannedFile> planned = planExtraction(archivePath, archive->records);
  // Refused before anything is written; checked again before each write.
  for (const PlannedFile& file : planned)
    if (std::string obstacle = obstacleTo(root, file.relative); !obstacle.empty()) return fail(obstacle);
  for (const PlannedFile& file : planned) {
    const fs::path target = root / file.relative;
    fs::create_directories(target.parent_path(), error);
    if (error) return fail(target.parent_path().string() + ": " + error.message());
    if (std::string obstacle = obstacleTo(root, file.relative); !obstacle.empty()) return fail(obstacle);
    const auto bytes =
        std::span(archive->bytes)
            .subspan(static_cast<size_t>(file.record->offset), static_cast<size_t>(file.record->storedSize));
    if (!writeFile(target, bytes)) return fail(target.string() + ": cannot be written");
  }
  return 0;
}

}  // namespace

int runPak(Args args) {
  if (wantsHelp(args) || args.empty()) {
    std::fputs(kHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string_view verb = args[0];
  if (verb == "create" && args.size() == 3) return create(std::string(args[1]), fs::path(args[2]));
  if (verb == "list" && args.size() == 2) return list(std::string(args[1]));
  if (verb == "extract" && args.size() == 3) return extract(std::string(args[1]), fs::path(args[2]));
  std::fputs(kHelp, stderr);
  return 2;
}

}  // namespace larkspin::kit
