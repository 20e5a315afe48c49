#include "music/MeasureTracks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace larkspin::kit {
namespace {

constexpr auto kProgressPeriod = std::chrono::milliseconds(250);

// The work shared by the workers: the next path to take, and how many are
// done (under the mutex, so the caller can wait for a change).
class MeasureJob {
 public:
  explicit MeasureJob(const std::vector<std::string>& paths) : paths_(paths), results_(paths.size()) {}

  // Worker: measures paths until none is left.
  void work() {
    for (std::size_t i = next_++; i < paths_.size(); i = next_++) {
      results_[i] = measureTrackLoudness(paths_[i]);
      const std::lock_guard lock(mutex_);
      ++done_;
      changed_.notify_all();
    }
  }

  // Caller: reports progress until every path is measured.
  void follow(const MeasureProgress& progress) {
    std::unique_lock lock(mutex_);
    while (done_ < paths_.size()) {
      changed_.wait_for(lock, kProgressPeriod);
      const std::size_t done = done_;
      lock.unlock();
      if (progress) progress(done);
      lock.lock();
    }
  }

  [[nodiscard]] std::vector<TrackLoudness> results() && { return std::move(results_); }

 private:
  const std::vector<std::string>& paths_;
  std::vector<TrackLoudness> results_;  // slot i written by the one worker that took path i
  std::atomic<std::size_t> next_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t done_ = 0;
};

}  // namespace

std::vector<TrackLoudness> measureTracks(const std::vector<std::string>& paths, const MeasureProgress& progress,
                                         unsigned workers) {
  std::vector<std::string> unique;
  std::map<std::string, std::size_t> slotOf;
  for (const std::string& path : paths)
    if (slotOf.emplace(path, unique.size()).second) unique.push_back(path);

  MeasureJob job(unique);
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, unique.size()));
  {
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < workers; ++i) {
      try {
        threads.emplace_back([&job] { job.work(); });
      } catch (const std::system_error&) {
        break;  // fewer workers than asked; the caller's thread works too
      }
    }
    if (threads.empty()) job.work();
    job.follow(progress);
  }
  const std::vector<TrackLoudness> measured = std::move(job).results();
  std::vector<TrackLoudness> results;
  results.reserve(paths.size());
  for (const std::string& path : paths) results.push_back(measured[slotOf.at(path)]);
  return results;
}

}  // namespace larkspin::kit
