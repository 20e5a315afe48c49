// Measures many tracks at once: rendering is the cost of a check, and each
// track renders on its own, so a worker per core takes the next track in
// the list until none is left.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "music/TrackLoudness.h"

namespace larkspin::kit {

// Called on the calling thread whenever a track is done, and every quarter
// second meanwhile, with the count of tracks measured so far.
using MeasureProgress = std::function<void(std::size_t done)>;

// The measures of `paths`, in their order. `workers` 0 means one per core.
// A path given twice is measured once.
[[nodiscard]] std::vector<TrackLoudness> measureTracks(const std::vector<std::string>& paths,
                                                       const MeasureProgress& progress, unsigned workers = 0);

}  // namespace larkspin::kit
