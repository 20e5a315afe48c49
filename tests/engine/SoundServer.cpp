/*
 * Runs a private PulseAudio server for the tests and records what its null sink plays. The
 * SoundServer constructor points this process's environment at a temporary folder, and children
 * inherit it, so it must come before a Recorder, pactl() or an output that is to find the server.
 * start() returns once the socket accepts connections. A Recorder pipes parec into a reader
 * thread, and stop() ends the child, joins the thread and only then uses what it gathered.
 */
#include "SoundServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace larkspin::engine::testing {
namespace {

using namespace std::chrono_literals;

// Starts `arguments` (looked up in PATH) with this process's environment,
// its standard output on `output` (-1: kept) and its standard error on
// `errors` (-1: kept). The pid, or -1.
pid_t spawn(const std::vector<std::string>& arguments, int output, int errors) {
  posix_spawn_file_actions_t actions;
  // The copies made by dup2 lose close-on-exec, so descriptors opened with O_CLOEXEC reach the
  // child only as its standard output or error.
  posix_spawn_file_actions_init(&actions);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  std::vector<char*> argv;
  // The pointers borrow from arguments, which outlives the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ends a child: politely, then after 5 s for good.
void end(pid_t pid) {
  // kill() with 0 or -1 would signal a whole group of processes instead of one child.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(100ms);
  }
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Tries a real connection, because a killed server can leave its socket file behind with nobody
// listening.
[[nodiscard]] bool accepts(const std::string& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

SoundServer::SoundServer() {
  char name[] = "/tmp/larkspin-sound.XXXXXX";
  // Leaves folder_ empty, which makes start() return false.
  if (mkdtemp(name) == nullptr) return;
  folder_ = name;
  // PulseAudio wants its runtime folder private.
  mkdir((folder_ + "/run").c_str(), 0700);
  mkdir((folder_ + "/home").c_str(), 0700);
  // Without this a client could start a server of its own, and the tests with a dead or absent
  // server would find one.
  std::ofstream(folder_ + "/client.conf") << "autospawn = no\n";
  setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
  setenv("HOME", (folder_ + "/home").c_str(), 1);
  setenv("PULSE_CLIENTCONFIG", (folder_ + "/client.conf").c_str(), 1);
  // Any of these inherited from the desktop could lead clients away from the private server or its
  // devices.
  for (const char* variable : {"PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE", "PULSE_RUNTIME_PATH"}) {
    unsetenv(variable);
  }
}

SoundServer::~SoundServer() {
  // The server goes before the folder that holds its socket and log.
  end(pid_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool SoundServer::start() {
  if (folder_.empty() || pid_ > 0) return false;
  const int log = open((folder_ + "/pulse.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // -n skips the default script, so just these two modules load; the sink name is what Recorder
  // asks for as cap.monitor. The idle time of -1 keeps the server up without clients.
  pid_ = spawn({"pulseaudio", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "-n", "--log-target=stderr",
                "--load=module-null-sink sink_name=cap", "--load=module-native-protocol-unix"},
               log, log);
  if (log >= 0) close(log);
  if (pid_ <= 0) return false;
  const std::string socketPath = folder_ + "/run/pulse/native";
  // Waits up to about 20 s, but a server that exits early is reaped and reported at once.
  for (int i = 0; i < 200; ++i) {
    if (accepts(socketPath)) return true;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  // pid_ stays set, so the destructor still ends the slow server.
  return false;
}

// No warning to the server, as in a crash. Resetting pid_ lets start() run again in the same
// folder.
void SoundServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string SoundServer::log() const {
  std::ifstream file(folder_ + "/pulse.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

Recorder::Recorder() {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // 10 ms pieces: the arrival times say when the sink played what they hold.
  pid_ = spawn({"parec", "-d", "cap.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                "--latency-msec=10"},
               ends[1], -1);
  // This process's copy of the write end must go, or the reader would never see the end of the
  // pipe once parec exits.
  close(ends[1]);
  pipe_ = ends[0];
  if (pid_ > 0) reader_ = std::thread([this] { read(); });
}

Recorder::~Recorder() { (void)stop(); }

void Recorder::read() {
  std::vector<std::int16_t> piece(4096);
  std::size_t pending = 0;  // bytes of a sample split across reads
  for (;;) {
    auto* bytes = reinterpret_cast<char*>(piece.data());
    const ssize_t n = ::read(pipe_, bytes + pending, piece.size() * sizeof(std::int16_t) - pending);
    if (n <= 0) return;
    const Clock::time_point arrived = Clock::now();
    const std::size_t have = pending + static_cast<std::size_t>(n);
    // A stereo frame is 4 bytes. With 10 bytes at hand, 2 frames are stored and the 2 bytes left
    // move to the front, where the next read continues after them.
    const std::size_t frames = have / 4;
    samples_.insert(samples_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(frames * 2));
    pending = have - frames * 4;
    std::memmove(bytes, bytes + frames * 4, pending);
    const std::size_t total = framesSoFar_.load(std::memory_order_relaxed) + frames;
    arrivals_.emplace_back(arrived, total);
    // Published last, after the samples and the arrival are stored; awaitSamples() reads this
    // counter while the thread runs.
    framesSoFar_.store(total, std::memory_order_release);
  }
}

bool Recorder::awaitSamples() {
  for (int i = 0; i < 1000; ++i) {
    if (framesSoFar_.load(std::memory_order_acquire) > 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

Recorder::Recording Recorder::stop() {
  Recording recording;
  // A second call returns an empty recording, so the destructor may call stop() after a test has.
  if (pid_ <= 0) return recording;
  end(pid_);  // its end closes the pipe, which ends the reader
  pid_ = -1;
  // samples_ and arrivals_ have no lock: they may be touched here only after the join.
  if (reader_.joinable()) reader_.join();
  close(pipe_);
  for (std::size_t i = 0; i + 1 < samples_.size(); i += 2) {
    // Scales to -1.0 up to just under 1.0: 16384 becomes 0.5.
    recording.left.push_back(static_cast<float>(samples_[i]) / 32768.0f);
    recording.right.push_back(static_cast<float>(samples_[i + 1]) / 32768.0f);
  }
  recording.arrivals = std::move(arrivals_);
  return recording;
}

// Returns what was printed, or an empty string when nothing was; error output is dropped.
std::string pactl(const std::string& arguments) {
  std::string text;
  FILE* output = popen(("pactl " + arguments + " 2>/dev/null").c_str(), "r");
  if (output == nullptr) return text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, output)) > 0) text.append(buffer, n);
  pclose(output);
  return text;
}

}  // namespace larkspin::engine::testing
