// File names are UTF-8 strings throughout the program. These turn them into
// std::filesystem paths and back for the calls that open, list and examine
// files. On Windows a path holds UTF-16 and the C runtime's narrow names are
// in the ANSI code page, so the conversion must be explicit; on POSIX systems
// the bytes pass through untouched (a name there may be any bytes).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace larkspin {

// An empty path when the name is not valid UTF-8 (Windows only); likewise an
// empty string for a Windows name that has no UTF-8 form.
[[nodiscard]] inline std::filesystem::path pathFromUtf8(std::string_view name) {
#ifdef _WIN32
  try {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
  } catch (const std::exception&) {
    return {};
  }
#else
  return std::filesystem::path(name);
#endif
}

[[nodiscard]] inline std::string utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return {};  // a name with a lone surrogate has no UTF-8 form
  }
#else
  return path.string();
#endif
}

}  // namespace larkspin
