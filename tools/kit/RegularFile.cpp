/*
 * Opens a path only when it is a regular file, then reads it in order or from a sought offset. A
 * Handle owns the open file and closes it: Windows checks the kind by path and then opens,
 * elsewhere the file is opened first and its descriptor checked. readRegularFile keeps a bounded
 * start of the file in memory, while streamRegularFile passes pieces to a sink and compares the
 * total with the expected size. RegularFile::read fails without a message, so these two add it.
 */
#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace larkspin::kit {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPiece = size_t{1} << 20;

[[nodiscard]] std::string kindOfStatus(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::not_found: return "missing";
    case fs::file_type::directory: return "a folder";
    case fs::file_type::symlink: return "a symbolic link";
    case fs::file_type::fifo: return "a named pipe (FIFO)";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::regular: return "a regular file";
    default: return "not a regular file";
  }
}

// Why a path is not read, for a message.
[[nodiscard]] std::string refusal(const std::string& kind) {
  return kind == "missing" ? "not there" : kind + ", not a file to read";
}

}  // namespace

std::string kindOf(const fs::path& path) {
  std::error_code error;
  // The error code is dropped because the status type carries the outcome: a path that cannot be
  // examined falls to the default, "not a regular file".
  return kindOfStatus(fs::symlink_status(path, error));
}

#ifdef _WIN32

struct RegularFile::Handle {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file;
};

std::unique_ptr<RegularFile> RegularFile::open(const fs::path& path, Links links, std::string& problem) {
  std::error_code error;
  const fs::file_status status = links == Links::Follow ? fs::status(path, error) : fs::symlink_status(path, error);
  if (!fs::is_regular_file(status)) {
    problem = path.string() + ": " + refusal(kindOfStatus(status));
    return nullptr;
  }
  const uint64_t size = fs::file_size(path, error);
  auto handle = std::make_unique<Handle>();
  handle->file.reset(_wfopen(path.c_str(), L"rb"));
  // file_size and _wfopen are checked together; a null unique_ptr never calls Closer, so fclose is
  // not given null.
  if (error || !handle->file) {
    problem = path.string() + ": cannot be read";
    return nullptr;
  }
  return std::unique_ptr<RegularFile>(new RegularFile(std::move(handle), size));
}

std::optional<size_t> RegularFile::read(std::span<std::byte> into) {
  const size_t got = std::fread(into.data(), 1, into.size(), handle_->file.get());
  if (got < into.size() && std::ferror(handle_->file.get()) != 0) return std::nullopt;
  return got;
}

bool RegularFile::seek(uint64_t offset) {
  return _fseeki64(handle_->file.get(), static_cast<__int64>(offset), SEEK_SET) == 0;
}

#else

struct RegularFile::Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  ~Handle() { ::close(fd); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int fd;
};

namespace {

[[nodiscard]] std::string kindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::unique_ptr<RegularFile> RegularFile::open(const fs::path& path, Links links, std::string& problem) {
  // Not blocking: a named pipe opens at once and is then refused by kind.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    // errno is saved before the strings are built, since those calls may change it.
    const int error = errno;
    // O_NOFOLLOW fails with ELOOP on a link, which kindOf can then name. A dangling link opened
    // with Links::Follow gives ENOENT and is also named as a link, not as missing.
    problem = path.string() + ": " + (error == ELOOP || error == ENOENT ? refusal(kindOf(path))
                                                                       : std::generic_category().message(error));
    return nullptr;
  }
  // From here the Handle owns the descriptor, so each early return closes it.
  auto handle = std::make_unique<Handle>(fd);
  struct stat status {};
  // fstat asks about the opened file itself, so a change at the path meanwhile cannot alter the
  // answer.
  if (::fstat(fd, &status) != 0) {
    problem = path.string() + ": " + std::generic_category().message(errno);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = path.string() + ": " + refusal(kindOfMode(status.st_mode));
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<RegularFile>(new RegularFile(std::move(handle), static_cast<uint64_t>(status.st_size)));
}

std::optional<size_t> RegularFile::read(std::span<std::byte> into) {
  size_t done = 0;
  // One call may deliver less than asked, so the loop goes on until the span is full or the file
  // ends; a short result therefore means the end. An error after some bytes discards the count.
  while (done < into.size()) {
    const ssize_t got = ::read(handle_->fd, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool RegularFile::seek(uint64_t offset) {
  return ::lseek(handle_->fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

#endif

RegularFile::RegularFile(std::unique_ptr<Handle> handle, uint64_t size) : handle_(std::move(handle)), size_(size) {}

RegularFile::~RegularFile() = default;

std::optional<std::vector<std::byte>> readRegularFile(const fs::path& path, uint64_t limit, Links links,
                                                      std::string& problem) {
  const std::unique_ptr<RegularFile> file = RegularFile::open(path, links, problem);
  if (!file) return std::nullopt;
  std::vector<std::byte> bytes(static_cast<size_t>(std::min(file->size(), limit)));
  const std::optional<size_t> got = file->read(bytes);
  if (!got) {
    problem = path.string() + ": cannot be read";
    return std::nullopt;
  }
  bytes.resize(*got);
  return bytes;
}

bool streamRegularFile(const fs::path& from, uint64_t expectedSize,
                       const std::function<bool(std::span<const std::byte>)>& sink, std::string& problem) {
  const std::unique_ptr<RegularFile> file = RegularFile::open(from, Links::Refuse, problem);
  if (!file) return false;
  // At least one byte, because an empty span would read 0 and look like the end. With expectedSize
  // 0, a file that has grown then reads 1 byte and fails the total check.
  std::vector<std::byte> piece(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(expectedSize, 1), kPiece)));
  uint64_t total = 0;
  for (;;) {
    const std::optional<size_t> got = file->read(piece);
    if (!got) {
      problem = from.string() + ": cannot be read";
      return false;
    }
    if (*got == 0) break;
    total += *got;
    // Checked before the sink, so it is never handed a piece that goes past expectedSize. For
    // 2,500,000 bytes it gets 1,048,576 twice, then 402,848, and a fourth read of 0 ends the loop.
    if (total > expectedSize) break;
    if (!sink(std::span(piece).first(*got))) return false;
  }
  if (total != expectedSize) {
    problem = from.string() + ": changed while it was read (" + std::to_string(expectedSize) + " bytes expected)";
    return false;
  }
  return true;
}

}  // namespace larkspin::kit
