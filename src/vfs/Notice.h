// A modal notice to the user: the one way the file layer speaks. The player
// routes it to a message box; tools and tests capture or print it.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

namespace larkspin {

using NoticeHandler = std::function<void(std::string_view text, std::string_view caption)>;

inline void printNotice(std::string_view text, std::string_view caption) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace larkspin
