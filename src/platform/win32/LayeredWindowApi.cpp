#include "platform/win32/LayeredWindowApi.h"

namespace larkspin::win32 {

LayeredWindowApi::LayeredWindowApi() : user32_(LoadLibraryA("user32.dll")) {
  if (!user32_) return;
  // GetProcAddress answers a generic function pointer; the cast names the
  // real signature of the export.
  update_ = reinterpret_cast<UpdateLayeredWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(user32_.get(), "UpdateLayeredWindow")));
}

}  // namespace larkspin::win32
