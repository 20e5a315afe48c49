#include "app/WebAddress.h"

#ifndef LARKSPIN_WEB_HOST
#error "LARKSPIN_WEB_HOST must be defined by the build"
#endif

namespace larkspin {

std::string webAddress() { return std::string(LARKSPIN_WEB_HOST) + std::string(kWebPath); }

std::string trayTipText(std::string_view address) {
  std::string tip(kWindowTitle);
  tip += '\n';
  tip += address;
  if (tip.size() > kTrayTipBytes - 1) tip.resize(kTrayTipBytes - 1);
  return tip;
}

}  // namespace larkspin
