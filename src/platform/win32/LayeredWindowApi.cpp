#include "platform/win32/LayeredWindowApi.h"

namespace larkspin::win32 {

LayeredWindowApi::LayeredWindowApi() : user32_(LoadLibraryA("user32.dll")) {
  if (!user32_) return;
  // GetProcAddress answers a generic function pointer; the casts name the
  // real signatures of the exports.
  update_ = reinterpret_cast<UpdateLayeredWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(user32_.get(), "UpdateLayeredWindow")));
  updateIndirect_ = reinterpret_cast<UpdateLayeredWindowIndirectFn>(
      reinterpret_cast<void*>(GetProcAddress(user32_.get(), "UpdateLayeredWindowIndirect")));
}

}  // namespace larkspin::win32
