// On Windows the system's own ANSI code page says what such bytes mean:
// the one the program that wrote the list used.
#include "playlist/ListedText.h"

#include <windows.h>

#include <climits>

namespace larkspin {

std::string listedText(std::string_view bytes) {
  if (isWellFormedUtf8(bytes)) return std::string(bytes);
  if (bytes.size() > INT_MAX / 2) return {};
  const auto length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) return utf8FromWindows1252(bytes);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), units);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return utf8FromWindows1252(bytes);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace larkspin
