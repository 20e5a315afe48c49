/*
 * Plays a tracker module through libopenmpt behind the Source interface. openModule checks the
 * file, then load builds the module and rejects one with nothing to play; only a loaded source is
 * handed out, so the other methods use module_ without a null check. libopenmpt reports errors by
 * throwing, and each noexcept method turns that into a plain return value.
 */
#include "engine/ModuleSource.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "vfs/Utf8Path.h"

namespace larkspin::engine {
namespace {

class ModuleSource final : public Source {
 public:
  explicit ModuleSource(std::uint32_t outRate) : rate_(static_cast<std::int32_t>(outRate)) {}

  // Loads the module; false when libopenmpt refuses it or it has nothing
  // to play.
  bool load(std::istream& in) {
    try {
      const std::map<std::string, std::string> ctls{{"play.at_end", kModuleAtEnd},
                                                    {"seek.sync_samples", kModuleSyncSamplesOnSeek}};
      module_ = std::make_unique<openmpt::module>(in, log_, ctls);
      module_->set_repeat_count(0);
      module_->set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, kModuleVolumeRamping);
      const std::int32_t orders = module_->get_num_orders();
      // The negated comparison also rejects a NaN duration, which a test for <= 0.0 would let
      // through.
      if (orders <= 0 || !(module_->get_duration_seconds() > 0.0)) return false;
      orders_ = static_cast<std::uint64_t>(orders);
      return true;
    } catch (...) {
      return false;
    }
  }

  std::size_t render(std::span<float> out) noexcept override {
    const std::size_t want = out.size() / 2;
    std::size_t got = 0;
    try {
      // A read may give fewer frames than asked for, so it repeats until the span is full; 0
      // frames means the song is over. Frames read before an exception still count.
      while (got < want) {
        const std::size_t n = module_->read_interleaved_stereo(rate_, want - got, out.data() + got * 2);
        if (n == 0) break;
        got += n;
      }
    } catch (...) {
      // A failing render ends the song where it failed.
    }
    return got;
  }

  std::uint64_t length() const noexcept override { return orders_; }

  std::uint64_t position() const noexcept override {
    try {
      // Clamped before the cast: an order of -1 would otherwise be masked to 65535.
      const auto order = static_cast<std::uint64_t>(std::max(module_->get_current_order(), 0));
      const auto row = static_cast<std::uint64_t>(std::max(module_->get_current_row(), 0));
      // Order 3, row 16 packs to 3 + 16 * 65536 = 1048579, which seek splits back into the same
      // pair.
      return (order & 0xFFFF) | (row & 0xFFFF) << 16;
    } catch (...) {
      return 0;
    }
  }

  double lengthSeconds() const noexcept override {
    try {
      return module_->get_duration_seconds();
    } catch (...) {
      return -1.0;
    }
  }

  double positionSeconds() const noexcept override {
    try {
      return module_->get_position_seconds();
    } catch (...) {
      return -1.0;
    }
  }

  bool seek(std::uint64_t pos) noexcept override {
    const std::uint64_t order = pos & 0xFFFF;
    const std::uint64_t row = pos >> 16;
    // row keeps every bit above the low 16, so this also refuses positions wider than 32 bits
    // instead of cutting them short.
    if (order >= orders_ || row > 0xFFFF) return false;
    try {
      module_->set_position_order_row(static_cast<std::int32_t>(order), static_cast<std::int32_t>(row));
      // Reading the position back catches a row the pattern does not have. On a mismatch the
      // module is not returned to where it was before the call.
      return module_->get_current_order() == static_cast<std::int32_t>(order) &&
             module_->get_current_row() == static_cast<std::int32_t>(row);
    } catch (...) {
      return false;
    }
  }

  bool rewind() noexcept override {
    try {
      module_->set_position_seconds(0.0);
      return true;
    } catch (...) {
      return false;
    }
  }

 private:
  std::int32_t rate_ = 0;
  std::ostream log_{nullptr};  // libopenmpt's messages go nowhere; outlives module_
  std::unique_ptr<openmpt::module> module_;
  std::uint64_t orders_ = 0;
};

}  // namespace

std::unique_ptr<Source> openModule(const std::string& path, std::uint32_t outRate) {
  std::error_code error;
  const std::filesystem::path name = pathFromUtf8(path);
  // The error_code overload does not throw, so a missing or unreadable path simply counts as no
  // regular file.
  if (!std::filesystem::is_regular_file(name, error)) return nullptr;
  std::ifstream in(name, std::ios::binary);
  if (!in) return nullptr;
  auto source = std::make_unique<ModuleSource>(outRate);
  // The module takes in the whole file while it is constructed, so the stream may close when this
  // function returns.
  if (!source->load(in)) return nullptr;
  return source;
}

}  // namespace larkspin::engine
