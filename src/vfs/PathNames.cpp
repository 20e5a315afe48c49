/*
 * Brings names to the one spelling that lookups compare, and finds their extension.
 */
#include "vfs/VirtualFileSystem.h"

namespace larkspin {

void normalizePath(std::string& name) {
  size_t kept = 0;
  // Works in place, as kept does not overtake the reading position: "A\//B" becomes "a/b".
  for (char c : name) {
    if (c == '\\') c = '/';
    if (c == '/' && kept > 0 && name[kept - 1] == '/') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    name[kept++] = c;
  }
  name.resize(kept);
}

std::string normalizedPath(std::string_view name) {
  std::string copy(name);
  normalizePath(copy);
  return copy;
}

std::string_view extensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace larkspin
