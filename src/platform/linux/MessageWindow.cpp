/*
 * Runs xmessage as a child process and feeds it the text through a pipe on its standard input. The
 * steps depend on their order: spawn, close our read end, write, close the write end, and only
 * then wait.
 */
#include "platform/linux/MessageWindow.h"

#include "platform/linux/ChildProcess.h"
#include "platform/linux/UniqueFd.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace larkspin {

namespace {

// Writes all of `text`, ignoring a reader that went away early.
void writeAll(int fd, std::string_view text) {
  // A write may take only part of the text, so the loop goes on with the rest.
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// posix_spawn's file actions, released when done.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

bool showXMessage(std::string_view text, std::string_view caption) {
  int ends[2] = {-1, -1};
  // Close-on-exec keeps both original ends out of the child; the copy made on its standard input
  // does not carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);

  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), readEnd.get(), STDIN_FILENO);
  std::vector<std::string> arguments{"xmessage", "-center", "-title", std::string(caption),
                                     "-buttons", "OK:0",    "-default", "OK", "-file", "-"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const ChildSignalDefaults signalDefaults;
  if (::posix_spawnp(&pid, "xmessage", actions.get(), signalDefaults.get(), argv.data(), environ) != 0) return false;
  // With no reader left in this process, a child that quits early makes the write fail instead of
  // blocking on a full pipe.
  readEnd.reset();

  // A reader that quits early must not kill us with SIGPIPE.
  struct sigaction ignore{};
  struct sigaction previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  writeAll(writeEnd.get(), text);
  // This gives xmessage its end of file; waiting first could leave both processes waiting for each
  // other.
  writeEnd.reset();
  sigaction(SIGPIPE, &previous, nullptr);

  int status = 0;
  pid_t result = 0;
  do {
    result = ::waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  // The OK button exits with 0; another status or death by a signal counts as failure.
  return result == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace larkspin
