/*
 * Drives keyboard lights through small text files, one folder per LED. open scans the root once
 * and keeps the LEDs it can write, along with the trigger each had at that moment. query and set
 * then work from this fixed, sorted list. handBack restores the triggers, and the destructor calls
 * it if nobody has.
 */
#include "platform/linux/SysfsKeyboardLights.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace larkspin {

namespace {

struct LightName {
  std::string_view suffix;
  uint32_t flag;
};

constexpr std::array<LightName, 3> kLightNames{{
    {"::scrolllock", KeyboardLight::Scroll},
    {"::numlock", KeyboardLight::Num},
    {"::capslock", KeyboardLight::Caps},
}};

// "input12::capslock" -> keyboard 12, Caps. Anything else -> nullopt.
[[nodiscard]] std::optional<SysfsKeyboardLights::Led> parseLedName(std::string_view name) {
  constexpr std::string_view prefix = "input";
  if (!name.starts_with(prefix)) return std::nullopt;
  for (const LightName& light : kLightNames) {
    if (!name.ends_with(light.suffix)) continue;
    // "input12::capslock" has 17 characters; less 5 for the prefix and 10 for the suffix leaves 2,
    // "12". The prefix holds no colon, so the two cannot overlap and the length cannot go below
    // zero.
    const std::string_view number = name.substr(prefix.size(), name.size() - prefix.size() - light.suffix.size());
    int keyboard = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), keyboard);
    // from_chars stops at the first character that does not fit, so "12a" is caught by the end
    // check; it also accepts a minus sign, hence the test for a negative number.
    if (number.empty() || error != std::errc{} || end != number.data() + number.size() || keyboard < 0) {
      return std::nullopt;
    }
    // open fills in the folder and the trigger.
    return SysfsKeyboardLights::Led{{}, keyboard, light.flag, {}};
  }
  return std::nullopt;
}

// Opening for writing is the only honest test: permissions, read-only mounts
// and a brightness that is not a regular file all show up here.
[[nodiscard]] bool writable(const std::filesystem::path& file) {
  // Without O_TRUNC the probe changes nothing. O_NOFOLLOW refuses a symbolic link in the last
  // place, and O_NONBLOCK keeps a FIFO from stalling the open.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// O_TRUNC is what a shell's `echo 1 > brightness` does; sysfs ignores it.
[[nodiscard]] bool writeText(const std::filesystem::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
  return written == static_cast<ssize_t>(text.size());
}

[[nodiscard]] std::optional<std::string> readSmallText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer puts the stream in a failed state, yet gcount still holds the
  // bytes that arrived. Longer files are cut at the buffer's size.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// The trigger file lists every trigger with the active one in brackets:
// "none rfkill-any [kbd-capslock] ...". Empty when none is active.
[[nodiscard]] std::string activeTrigger(const std::filesystem::path& folder) {
  const auto text = readSmallText(folder / "trigger");
  if (!text) return {};
  const size_t open = text->find('[');
  const size_t close = text->find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string name = text->substr(open + 1, close - open - 1);
  // "[none]" counts as no trigger, so handBack has nothing to write for it.
  return name == "none" ? std::string{} : name;
}

[[nodiscard]] std::optional<bool> readLit(const std::filesystem::path& folder) {
  const auto text = readSmallText(folder / "brightness");
  if (!text) return std::nullopt;
  const std::string_view digits(*text);
  long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Text after the number is accepted, as the file normally ends in a newline: "1\n" reads as 1,
  // lit.
  if (error != std::errc{} || end == digits.data()) return std::nullopt;
  return value > 0;
}

}  // namespace

std::unique_ptr<SysfsKeyboardLights> SysfsKeyboardLights::open(const std::filesystem::path& root) {
  std::vector<Led> leds;
  std::error_code error;
  // An unreadable root skips the loop and so gives null; an error midway ends the scan but keeps
  // the LEDs found so far.
  for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    auto led = parseLedName(it->path().filename().string());
    if (!led || !writable(it->path() / "brightness")) continue;
    led->folder = it->path();
    // This has to be read before set writes its first 0, which would drop the trigger.
    led->trigger = activeTrigger(led->folder);
    leds.push_back(std::move(*led));
  }
  if (leds.empty()) return nullptr;
  // The order puts the lowest keyboard first and its LEDs side by side, which query relies on.
  std::sort(leds.begin(), leds.end(), [](const Led& a, const Led& b) {
    return a.keyboard != b.keyboard ? a.keyboard < b.keyboard : a.flag < b.flag;
  });
  return std::unique_ptr<SysfsKeyboardLights>(new SysfsKeyboardLights(std::move(leds)));
}

SysfsKeyboardLights::~SysfsKeyboardLights() {
  if (!handedBack_) handBack(std::nullopt);
}

void SysfsKeyboardLights::handBack(std::optional<uint32_t> lockStates) {
  // Keeps the destructor from writing the triggers a second time.
  handedBack_ = true;
  for (const Led& led : leds_) {
    if (!led.trigger.empty()) (void)writeText(led.folder / "trigger", led.trigger);
  }
  if (!lockStates) return;
  for (const Led& led : leds_) {
    if ((*lockStates & led.flag) != 0) (void)writeText(led.folder / "brightness", "1");
  }
}

std::optional<uint32_t> SysfsKeyboardLights::query() {
  // The list is never empty here, since open returns null rather than a device without LEDs.
  const int first = leds_.front().keyboard;
  uint32_t flags = 0;
  for (const Led& led : leds_) {
    if (led.keyboard != first) break;
    const auto lit = readLit(led.folder);
    // One unreadable light fails the whole query, so a partial state is never reported.
    if (!lit) return std::nullopt;
    if (*lit) flags |= led.flag;
  }
  return flags;
}

bool SysfsKeyboardLights::set(uint32_t flags) {
  bool all = true;
  for (const Led& led : leds_) {
    // The write stands before `&& all`, so a failure on one LED does not keep the others from
    // being set.
    all = writeText(led.folder / "brightness", (flags & led.flag) != 0 ? "1" : "0") && all;
  }
  return all;
}

}  // namespace larkspin
