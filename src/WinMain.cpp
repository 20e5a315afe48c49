// Larkspin's entry point on Windows: the command line, taken wide from the
// system and turned into UTF-8 (the narrow one is in the ANSI code page),
// handed to the player's main (app/PlayerMain.h). The show command is not
// used.
#include "app/PlayerMain.h"
#include "platform/win32/WideText.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct LocalFree {
  void operator()(LPWSTR* block) const noexcept { ::LocalFree(block); }
};

// The arguments after the program's name, UTF-8.
[[nodiscard]] std::vector<std::string> utf8Arguments() {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFree> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) arguments.push_back(larkspin::win32::utf8FromWide(wide.get()[i]));
  return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*showCommand*/) {
  const std::vector<std::string> arguments = utf8Arguments();
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return larkspin::runPlayerMain(views);
}
