// Larkspin's entry point on Windows: the command line, taken wide from the
// system and turned into UTF-8 (the narrow one is in the ANSI code page),
// handed to the player's main (app/PlayerMain.h). A GUI program has no
// console: the answers to the command line show in message boxes (problems
// also go to standard error, for a caller that captures it). The show
// command is not used.
#include "app/PlayerMain.h"
#include "app/ProblemReport.h"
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

void showMessage(std::string_view text, const wchar_t* caption, UINT icon) {
  std::wstring wide = larkspin::win32::wideFromUtf8(text);
  // The problems are worded to follow "larkspin: "; alone in a box they
  // start a sentence.
  if (!wide.empty() && wide.front() >= L'a' && wide.front() <= L'z') wide.front() = static_cast<wchar_t>(wide.front() - L'a' + L'A');
  MessageBoxW(nullptr, wide.c_str(), caption, MB_OK | icon);
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*showCommand*/) {
  const std::vector<std::string> arguments = utf8Arguments();
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const larkspin::CommandLineAnswers answers{
      .inform = [](std::string_view text) { showMessage(text, L"Larkspin", MB_ICONINFORMATION); },
      .problem =
          [](std::string_view text) {
            larkspin::reportProblem(text);
            showMessage(text, L"ERROR", MB_ICONERROR);
          },
  };
  return larkspin::runPlayerMain(views, answers);
}
