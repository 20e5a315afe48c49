/*
 * Collects the system time of each frame in memory and turns the list into a text file at the end.
 * A non-empty file_ is the switch for the whole class: the constructor sets it from the
 * environment, and noteTick and write return at once without it.
 */
#include "platform/win32/TickLog.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace larkspin::win32 {

namespace {

constexpr size_t kMostTicks = 360'000;  // an hour of 10 ms frames
// FILETIME counts 100 ns units from 1601; Unix time from 1970.
constexpr uint64_t kUnixEpoch = 116'444'736'000'000'000;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

}  // namespace

TickLog::TickLog() {
  const DWORD length = GetEnvironmentVariableW(kTickLogVariable, nullptr, 0);
  // The length counts the terminating zero, so 0 means unset and 1 means set but empty.
  if (length <= 1) return;
  file_.resize(length);
  const DWORD written = GetEnvironmentVariableW(kTickLogVariable, file_.data(), length);
  file_.resize(written < length ? written : 0);
  if (!file_.empty()) times_.reserve(kMostTicks);
}

void TickLog::noteTick() {
  if (file_.empty() || times_.size() == times_.capacity()) return;
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  times_.push_back((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

void TickLog::write() {
  if (file_.empty()) return;
  const std::unique_ptr<std::FILE, FileCloser> out(_wfopen(file_.c_str(), L"w"));
  // Cleared before the check, so a second call does nothing even if opening failed.
  file_.clear();
  if (!out) return;
  for (const uint64_t time : times_) {
    const uint64_t unix100ns = time - kUnixEpoch;
    // For example, 12,345,678 units print as 1234.567.
    std::fprintf(out.get(), "%llu.%03llu\n", static_cast<unsigned long long>(unix100ns / 10'000),
                 static_cast<unsigned long long>(unix100ns % 10'000 / 10));
  }
}

}  // namespace larkspin::win32
