/*
 * Turns the parsed lines of a disk.ini into settings and writes the player's share of them back as
 * text. readDiskSettings passes titles and web addresses through acceptTitle and acceptWebAddress,
 * and parses the ticker colours itself. A wrong line adds a problem and the next is read, so the
 * result may be partial and callers must look at the problems before using it.
 */
#include "skin/DiskSettings.h"

#include "app/WebAddress.h"

namespace larkspin::kit {

bool acceptTitle(const std::string& title, std::string& problem) {
  if (isDiskTitle(title)) return true;
  problem = "the title '" + title + "' is not one the player shows: 1 to " + std::to_string(kMaxDiskTitleBytes) +
            " bytes of UTF-8 text, no control characters, no blanks at either end";
  return false;
}

bool acceptWebAddress(const std::string& address, std::string& problem) {
  if (isWebAddress(address)) return true;
  problem = "the web address '" + address + "' is not one the player opens: http:// or https:// and more, up to " +
            std::to_string(kMaxWebAddressBytes) + " characters, no blanks";
  return false;
}

DiskSettings readDiskSettings(const DiskIni& ini, std::vector<std::string>& problems) {
  const auto where = [](int line) { return "disk.ini line " + std::to_string(line) + ": "; };
  for (const IniProblem& problem : ini.problems) problems.push_back(where(problem.line) + problem.text);
  DiskSettings settings;
  settings.credits = ini.credits;
  for (const IniSetting& setting : ini.settings) {
    // Fresh for each setting, so the test at the end of the loop sees only this line's problem.
    std::string problem;
    if (setting.key == "title") {
      // A refused title leaves an earlier one in place; of several accepted ones the last stays.
      if (acceptTitle(setting.value, problem)) settings.title = setting.value;
    } else if (setting.key == "web") {
      if (acceptWebAddress(setting.value, problem)) settings.web = setting.value;
    } else if (setting.key == "ticker" || setting.key == "ticker-outline") {
      const std::optional<uint32_t> colour = parseColour(setting.value);
      if (!colour) problem = setting.key + " '" + setting.value + "' is not a colour #RRGGBB";
      (setting.key == "ticker" ? settings.ticker.letters : settings.ticker.outline) = colour;
    } else {
      problem = "'" + setting.key + "' is not a setting (title, web, ticker, ticker-outline; then [credits])";
    }
    if (!problem.empty()) problems.push_back(where(setting.line) + problem);
  }
  return settings;
}

// A setting that is absent writes no line. Ticker colours and credits are left out.
std::string playerDiskIni(const DiskSettings& settings) {
  std::string text = "# The disk's title and web page, read by the player.\n";
  if (settings.title) text += "title = " + *settings.title + "\n";
  if (settings.web) text += "web = " + *settings.web + "\n";
  return text;
}

}  // namespace larkspin::kit
