// Runs a command line through the shell, as the tests drive the programs:
// what it writes to standard output, and its exit status. The command
// carries its own redirections ("2>/dev/null", "2>&1").
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace larkspin::testing {

struct ShellRun {
  std::string out;
  int status = -1;  // -1 when the shell could not start or the command did not exit
};

inline ShellRun runShell(const std::string& command) {
  struct PipeCloser {
    void operator()(std::FILE* pipe) const noexcept { pclose(pipe); }
  };
  ShellRun result;
  std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    result.out.append(buffer.data(), got);
  const int status = pclose(pipe.release());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace larkspin::testing
