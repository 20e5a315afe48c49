// libpulse (libpulse.so.0), the sound server's client library, loaded when
// the engine first looks for a sound server rather than linked: the player
// then starts where it is missing, and plays through ALSA.
//
// Each member keeps the C function's name and type, as libpulse's headers
// declare it; call them through the table, never directly (the player links
// no libpulse, so a direct call does not link). Only the plain mainloop is
// used (no threaded or GLib one): the mixer thread runs it itself.
//
// Threads: the table is read-only once loaded; any thread may use it (each
// mainloop and its context stay on the thread that runs them, but
// pa_mainloop_wakeup, which any thread may call).
#pragma once

#include "platform/linux/LoadedLibrary.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include <memory>

namespace larkspin::engine {

// Every function the output calls (all there since libpulse 0.9.16); a
// library that lacks one of them is not used.
#define LARKSPIN_PULSE_FUNCTIONS(X) \
  X(pa_mainloop_new)                \
  X(pa_mainloop_free)               \
  X(pa_mainloop_get_api)            \
  X(pa_mainloop_prepare)            \
  X(pa_mainloop_poll)               \
  X(pa_mainloop_dispatch)           \
  X(pa_mainloop_wakeup)             \
  X(pa_proplist_new)                \
  X(pa_proplist_free)               \
  X(pa_proplist_sets)               \
  X(pa_context_new_with_proplist)   \
  X(pa_context_connect)             \
  X(pa_context_disconnect)          \
  X(pa_context_unref)               \
  X(pa_context_get_state)           \
  X(pa_stream_new_with_proplist)    \
  X(pa_stream_connect_playback)     \
  X(pa_stream_disconnect)           \
  X(pa_stream_unref)                \
  X(pa_stream_get_state)            \
  X(pa_stream_get_buffer_attr)      \
  X(pa_stream_writable_size)        \
  X(pa_stream_begin_write)          \
  X(pa_stream_write)                \
  X(pa_stream_get_latency)

class PulseLibrary {
 public:
  static constexpr const char* kSystemFileName = "libpulse.so.0";

  // libpulse.so.0, loaded by the first call (any thread; later calls wait
  // for the first) and kept until the process ends; null when it is missing
  // or lacks a function.
  [[nodiscard]] static const PulseLibrary* system();

  // Opens the library `fileName` and looks up every function; null when it
  // cannot be opened or lacks one.
  [[nodiscard]] static std::unique_ptr<const PulseLibrary> load(const char* fileName);

  PulseLibrary(const PulseLibrary&) = delete;
  PulseLibrary& operator=(const PulseLibrary&) = delete;
  ~PulseLibrary() = default;

#define LARKSPIN_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
  LARKSPIN_PULSE_FUNCTIONS(LARKSPIN_PULSE_MEMBER)
#undef LARKSPIN_PULSE_MEMBER

 private:
  PulseLibrary() = default;

  LoadedLibraryHandle handle_;
};

}  // namespace larkspin::engine
