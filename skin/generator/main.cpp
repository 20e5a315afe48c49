// larkspin-skin: draws the skin and writes it out.
//   larkspin-skin --fonts DIR --credits FILE --data DIR --extra DIR [--previews DIR] [--icons DIR]
#include "Icons.h"
#include "Previews.h"
#include "Skin.h"
#include "Typeface.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: larkspin-skin --fonts DIR --credits FILE --data DIR --extra DIR [--previews DIR] [--icons DIR]\n";

// Takes the arguments as name and value pairs. A repeated option keeps its last value, and names
// that nobody asks for are stored without complaint.
std::map<std::string, std::string> readOptions(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  // The program's name counts too, so complete pairs make argc odd: four options give 9. An even
  // count means that the last name has no value, and the loop above has left it out.
  if (argc % 2 == 0) throw std::invalid_argument("every option takes a value");
  for (const char* required : {"--fonts", "--credits", "--data", "--extra"}) {
    if (!options.contains(required)) throw std::invalid_argument(std::string("missing ") + required);
  }
  return options;
}

}  // namespace

// Ends with 0 on success, 2 with the usage text for a wrong command line, and 1 for other
// failures. The handler for invalid_argument must stay first, since the general one would catch it
// as well.
int main(int argc, char** argv) {
  try {
    const auto options = readOptions(argc, argv);
    const larkspin::skin::Fonts fonts(options.at("--fonts"));
    const larkspin::skin::Skin skin = larkspin::skin::makeSkin(fonts, options.at("--credits"));
    larkspin::skin::writeSkin(skin, options.at("--data"), options.at("--extra"));
    // Previews and desktop icons come after the skin is written, so a failure in them leaves the
    // finished skin on disk.
    if (options.contains("--previews")) larkspin::skin::writePreviews(skin, fonts, options.at("--previews"));
    if (options.contains("--icons")) larkspin::skin::writeDesktopIcons(options.at("--icons"));
    return 0;
  } catch (const std::invalid_argument& error) {
    std::cerr << "larkspin-skin: " << error.what() << '\n' << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "larkspin-skin: " << error.what() << '\n';
    return 1;
  }
}
