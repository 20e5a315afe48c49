/*
 * Hands out slots and the handles that name them. insert fills the first free slot under its lock
 * and stamps it with a fresh handle; remove gives the channel back only if handle and kind both
 * match. The occupied hint follows each change.
 */
#include "engine/ChannelTable.h"

namespace larkspin::engine {

static_assert((kMaxChannels & (kMaxChannels - 1)) == 0, "the slot index is the handle's low bits");

ChannelHandle ChannelTable::nextHandle(std::size_t index) noexcept {
  constexpr std::uint32_t kSerialLimit = 0xFFFFFFFFu / kMaxChannels;
  // Serials start at 1, so no handle equals kNoChannel: the first load, in slot 0, gets 1 * 64 + 0
  // = 64.
  const std::uint32_t serial = serial_.fetch_add(1, std::memory_order_relaxed) % kSerialLimit + 1;
  return serial * static_cast<std::uint32_t>(kMaxChannels) + static_cast<std::uint32_t>(index);
}

ChannelHandle ChannelTable::insert(std::unique_ptr<Channel> channel) {
  for (std::size_t i = 0; i < kMaxChannels; ++i) {
    Slot& slot = slots_[i];
    const std::lock_guard lock(slot.mutex);
    if (slot.channel) continue;
    slot.channel = std::move(channel);
    slot.handle = nextHandle(i);
    slot.occupied.store(true, std::memory_order_release);
    return slot.handle;
  }
  return kNoChannel;
}

std::unique_ptr<Channel> ChannelTable::remove(ChannelHandle h, ChannelKind kind) {
  Slot& slot = slots_[h % kMaxChannels];
  const std::lock_guard lock(slot.mutex);
  if (h == kNoChannel || slot.handle != h || !slot.channel || slot.channel->kind() != kind) return nullptr;
  slot.handle = kNoChannel;
  slot.occupied.store(false, std::memory_order_release);
  // Moving out empties the slot for reuse.
  return std::move(slot.channel);
}

}  // namespace larkspin::engine
