// larkspin-kit pak: create, list and extract PAK archives.
#include "KitCommands.h"
#include "RegularFile.h"
#include "StagedOutput.h"
#include "StagingFolder.h"
#include "TerminalText.h"

#include "vfs/PakDirectory.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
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
    "         ('/' separators), in sorted path order; a symbolic link counts as\n"
    "         the file it leads to when that lies below DIR, and is named and left\n"
    "         out otherwise, like named pipes and other special files. The files\n"
    "         are copied in pieces; an archive beyond 2 GiB is refused before\n"
    "         anything is read. OUT.pak appears whole or not at all, and is never\n"
    "         one of the files it packs\n"
    "list     prints name<TAB>offset<TAB>stored size<TAB>unpacked size per entry,\n"
    "         in directory order\n"
    "extract  writes every entry below DIR; names that would land outside DIR\n"
    "         (absolute paths, '..') or through a symbolic link already there\n"
    "         are refused; of names the player takes for one (letter case, '\\'\n"
    "         or '/') the first is written, the others are named and skipped;\n"
    "         the entries appear in DIR when all are written, so a failure\n"
    "         leaves DIR as it was\n";

int fail(const std::string& message) {
  printProblem("pak", message);
  return 1;
}

// Pulls an archive's directory from its file.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(RegularFile& file) : file_(file) {}
  int32_t read(void* destination, int32_t count) override {
    const std::optional<size_t> got =
        file_.read(std::span(static_cast<std::byte*>(destination), static_cast<size_t>(std::max(count, 0))));
    return static_cast<int32_t>(got.value_or(0));
  }

 private:
  RegularFile& file_;
};

// The archive, open, and its directory, or the one line that says what is
// wrong. Only the directory is read: the data stays in the file.
struct OpenedArchive {
  std::unique_ptr<RegularFile> file;
  std::vector<PakRecord> records;
};

[[nodiscard]] int32_t int32At(std::span<const std::byte> bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= std::to_integer<uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(value);
}

std::optional<OpenedArchive> openArchive(const std::string& path, std::string& problem) {
  OpenedArchive archive;
  archive.file = RegularFile::open(path, Links::Follow, problem);
  if (!archive.file) return std::nullopt;
  if (archive.file->size() > static_cast<uint64_t>(INT32_MAX)) {
    problem = path + ": larger than a PAK archive can be";
    return std::nullopt;
  }
  const auto size = static_cast<int32_t>(archive.file->size());
  // The player takes a negative count for an empty directory; the kit says
  // that such a count cannot be the archive's.
  std::array<std::byte, kPakHeaderSize> header{};
  if (archive.file->read(header) == header.size() && int32At(header, 16) < 0) {
    problem = path + ": an entry count of " + std::to_string(static_cast<uint32_t>(int32At(header, 16))) + ": " +
              std::string(describe(PakError::TooManyEntries));
    return std::nullopt;
  }
  FileSource source(*archive.file);
  if (!archive.file->seek(0)) {
    problem = path + ": cannot be read";
    return std::nullopt;
  }
  PakListing listing = readPakDirectory(source, size);
  if (listing.error != PakError::None) {
    problem = path + ": " + std::string(describe(listing.error));
    return std::nullopt;
  }
  for (size_t index = 0; index < listing.records.size(); ++index) {
    if (!listing.records[index].fitsIn(size)) {
      problem = path + ": entry " + std::to_string(index + 1) + " lies outside the archive";
      return std::nullopt;
    }
  }
  archive.records = std::move(listing.records);
  return archive;
}

// A file to pack, its size as the file system gave it before anything was
// read.
struct FileToPack {
  std::string storedName;
  fs::path path;  // the file itself, a link resolved
  uint64_t size = 0;
};

[[nodiscard]] bool liesInside(const fs::path& path, const fs::path& folder) {
  const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

// What stands at `entry`, for packing: the file (a link that leads to a
// regular file inside the folder counts as that file), or nothing with the
// reason it is left out.
std::optional<fs::path> fileToPack(const fs::directory_entry& entry, const fs::path& realFolder,
                                   std::string& reason) {
  std::error_code error;
  const fs::file_status status = entry.symlink_status(error);
  if (fs::is_regular_file(status)) return entry.path();
  if (!fs::is_symlink(status)) {
    reason = kindOf(entry.path());
    return std::nullopt;
  }
  const fs::path real = fs::canonical(entry.path(), error);
  if (error) {
    reason = "a symbolic link that leads nowhere";
  } else if (!liesInside(real, realFolder)) {
    reason = "a symbolic link that leads outside the folder";
  } else if (!fs::is_regular_file(real, error)) {
    reason = "a symbolic link to " + kindOf(real);
  } else {
    return real;
  }
  return std::nullopt;
}

// Every file below `folder` in sorted name order, sizes from the file
// system; what is left out is named on stderr. `outName` is the archive's
// own name: staging folders of it are never packed.
std::optional<std::vector<FileToPack>> filesToPack(const fs::path& folder, const std::string& outName,
                                                   std::string& problem) {
  std::error_code error;
  const fs::path realFolder = fs::canonical(folder, error);
  std::vector<FileToPack> files;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (StagingFolder::isStagingName(it->path().filename().string(), outName)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(error) && !it->is_symlink(error)) continue;
    std::string reason;
    const std::optional<fs::path> file = fileToPack(*it, realFolder, reason);
    if (!file) {
      printProblem("pak", it->path().string() + ": " + reason + ", left out");
      continue;
    }
    const uint64_t size = fs::file_size(*file, error);
    if (error) break;
    files.push_back({it->path().lexically_relative(folder).generic_string(), *file, size});
  }
  if (error) {
    problem = folder.string() + ": " + error.message();
    return std::nullopt;
  }
  std::sort(files.begin(), files.end(),
            [](const FileToPack& a, const FileToPack& b) { return a.storedName < b.storedName; });
  return files;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The head, then each file in pieces: the archive costs a piece of memory
// whatever its size.
bool writeArchive(const fs::path& path, std::span<const std::byte> head, const std::vector<FileToPack>& files,
                  std::string& problem) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.string().c_str(), "wb"));
  const auto write = [&](std::span<const std::byte> bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size()) return true;
    problem = path.string() + ": cannot be written";
    return false;
  };
  if (!out || !write(head)) {
    problem = path.string() + ": cannot be written";
    return false;
  }
  for (const FileToPack& file : files) {
    if (!streamRegularFile(file.path, file.size, write, problem)) return false;
  }
  if (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0) {
    problem = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

int create(const fs::path& outPath, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return fail(folder.string() + ": not a folder");
  std::string problem;
  const std::optional<std::vector<FileToPack>> files = filesToPack(folder, outPath.filename().string(), problem);
  if (!files) return fail(problem);
  std::vector<PakEntryPlan> entries;
  std::vector<fs::path> inputs;
  for (const FileToPack& file : *files) {
    entries.push_back({file.storedName, file.size});
    inputs.push_back(file.path);
  }
  std::vector<std::byte> head;
  if (!buildPakHead(entries, head, problem)) return fail(problem);
  const std::unique_ptr<StagedFile> out = StagedFile::create(outPath, problem, inputs);
  if (!out || !writeArchive(out->staging(), head, *files, problem) || !out->commit(problem)) return fail(problem);
  return 0;
}

int list(const std::string& archivePath) {
  std::string problem;
  std::optional<OpenedArchive> archive = openArchive(archivePath, problem);
  if (!archive) return fail(problem);
  for (const PakRecord& record : archive->records)
    std::printf("%s\t%d\t%d\t%d\n", shown(record.storedName).c_str(), record.offset, record.storedSize,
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
      printProblem("pak", archivePath + ": entry '" + record.storedName + "' skipped, the same name as '" +
                              first->second->storedName + "'");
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

// Copies one entry's bytes from the archive to a new file.
bool writeEntry(RegularFile& archive, const PakRecord& record, const fs::path& target, std::string& problem) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(target.string().c_str(), "wb"));
  bool written = out != nullptr && archive.seek(static_cast<uint64_t>(record.offset));
  std::vector<std::byte> piece(std::min<size_t>(static_cast<size_t>(record.storedSize), size_t{1} << 20));
  for (size_t left = static_cast<size_t>(record.storedSize); written && left > 0;) {
    const std::span<std::byte> part = std::span(piece).first(std::min(left, piece.size()));
    written = archive.read(part) == part.size() && std::fwrite(part.data(), 1, part.size(), out.get()) == part.size();
    left -= part.size();
  }
  if (!written || std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0) {
    problem = target.string() + ": cannot be written";
    return false;
  }
  return true;
}

int extract(const std::string& archivePath, const fs::path& folder) {
  std::string problem;
  std::optional<OpenedArchive> archive = openArchive(archivePath, problem);
  if (!archive) return fail(problem);
  for (const PakRecord& record : archive->records) {
    if (!safeRelativePath(record.storedName))
      return fail(archivePath + ": entry '" + record.storedName + "' would land outside the target folder");
    if (record.isPacked()) return fail(archivePath + ": entry '" + record.storedName + "' is packed (unsupported)");
  }
  // Written into a staging folder inside the target and moved into place
  // when every entry is there: a failure leaves the target as it was.
  const std::unique_ptr<StagedFolder> staged = StagedFolder::create(folder, "extract", problem);
  if (!staged) return fail(problem);
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return fail(folder.string() + ": " + error.message());
  const std::vector<PlannedFile> planned = planExtraction(archivePath, archive->records);
  for (const PlannedFile& file : planned)
    if (std::string obstacle = obstacleTo(root, file.relative); !obstacle.empty()) return fail(obstacle);
  for (const PlannedFile& file : planned) {
    // Named in messages where it would land, not where it is staged.
    const fs::path target = staged->staging() / file.relative;
    fs::create_directories(target.parent_path(), error);
    if (error) return fail((folder / file.relative.parent_path()).string() + ": " + error.message());
    if (!writeEntry(*archive->file, *file.record, target, problem))
      return fail((folder / file.relative).string() + ": cannot be written");
  }
  // Checked again: a link may have appeared in the target meanwhile.
  for (const PlannedFile& file : planned)
    if (std::string obstacle = obstacleTo(root, file.relative); !obstacle.empty()) return fail(obstacle);
  if (!staged->commit([](const std::string&) { return false; }, problem)) return fail(problem);
  return 0;
}

}  // namespace

int runPak(Args args) {
  if (wantsHelp(args) || args.empty()) {
    std::fputs(kHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string_view verb = args[0];
  if (verb == "create" && args.size() == 3) return create(fs::path(args[1]), fs::path(args[2]));
  if (verb == "list" && args.size() == 2) return list(std::string(args[1]));
  if (verb == "extract" && args.size() == 3) return extract(std::string(args[1]), fs::path(args[2]));
  std::fputs(kHelp, stderr);
  return 2;
}

}  // namespace larkspin::kit
