#include "vfs/DiskFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkspin {

// fopen would accept a directory on Linux, and a named pipe would block the
// GUI thread: the file is opened without waiting and checked before it
// becomes a stream.
FileStream openRegularFile(const std::string& name) {
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  FileStream file(fdopen(descriptor, "rb"));
  if (!file) ::close(descriptor);
  return file;
}

}  // namespace larkspin
