/*
 * Throttles a counter line on stderr by the time since construction and since the last print.
 */
#include "ProgressLine.h"

#include <chrono>
#include <cstdio>

namespace larkspin::kit {

namespace {

constexpr int64_t kQuietMs = 1000;   // no line for work done within a second
constexpr int64_t kRefreshMs = 250;  // then at most four updates a second

[[nodiscard]] int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressLine::ProgressLine(std::string command, uint64_t total, std::string unit)
    : command_(std::move(command)), unit_(std::move(unit)), total_(total), startedMs_(nowMs()) {}

ProgressLine::~ProgressLine() {
  // A line that never appeared needs no ending; otherwise the last count is printed again, since
  // update may have skipped it.
  if (shownMs_ < 0) return;
  std::fprintf(stderr, "\r%s: %llu of %llu %s\n", command_.c_str(), static_cast<unsigned long long>(done_),
               static_cast<unsigned long long>(total_), unit_.c_str());
}

void ProgressLine::update(uint64_t done) {
  done_ = done;
  const int64_t now = nowMs();
  // Started at 0 ms, a call at 1000 stays silent, one at 1001 prints, one at 1200 is skipped and
  // one at 1251 prints.
  if (now - startedMs_ <= kQuietMs || (shownMs_ >= 0 && now - shownMs_ < kRefreshMs)) return;
  shownMs_ = now;
  std::fprintf(stderr, "\r%s: %llu of %llu %s", command_.c_str(), static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total_), unit_.c_str());
  std::fflush(stderr);
}

}  // namespace larkspin::kit
