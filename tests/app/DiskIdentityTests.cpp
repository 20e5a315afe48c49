// A disk's title and web address, carried in the skin archive as
// data/disk.ini: what the player names its window and tray tip with and
// what the link button opens; and the reader of disk.ini text.
#include "AppHarness.h"
#include "app/DiskIni.h"
#include "app/WebAddress.h"
#include "vfs/PakBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace larkspin::testing {
namespace {

using ::testing::ElementsAre;

// Puts a disk.ini into a mounted archive and checks which title and web address the player takes
// from it, either through the created window, the tray tip and the opened address, or straight
// from readDiskIdentity. The archive has to be mounted before startApp, because the title is
// already used when the window is created. A value that is absent or refused gives way to the
// player's own. The last two tests need no player: they parse text and look at the settings,
// credits and problems that come out.
class DiskIdentityTest : public AppTest {
 protected:
  // A second archive mounted as data.pak: its disk.ini is found, the
  // shipped skin's files come from the first.
  void carry(const std::string& diskIni) {
    archive_ = PakBytes().add("disk.ini", diskIni).build();
    files.mountByExtension("data.pak", archive_);
  }

 private:
  // Kept as a member so the bytes outlive the call to carry and last through the test.
  std::vector<std::byte> archive_;
};

TEST_F(DiskIdentityTest, TheCarriedTitleAndAddressNameTheWindowAndTrayAndOpenFromTheLink) {
  carry("# made by larkspin-kit\ntitle = Night Songs\nweb = https://example.org/night\n");
  startApp();
  EXPECT_EQ(platform.createdWith.title, "Night Songs");
  // The disk's title changes the window's title only; the class name stays the same.
  EXPECT_EQ(platform.createdWith.className, "XPlayerByMorvenhal(MVH)");
  // The tip is the title and the address on two lines, and it is set just once during the start.
  EXPECT_THAT(platform.trayTips, ElementsAre("Night Songs\nhttps://example.org/night"));
  app->runCommand(PlayerCommand::WebPage);
  EXPECT_THAT(platform.openedAddresses, ElementsAre("https://example.org/night"));
}

TEST_F(DiskIdentityTest, WithoutADiskIniThePlayersOwnApply) {
  startApp();
  EXPECT_EQ(platform.createdWith.title, "Larkspin[one]");
  app->runCommand(PlayerCommand::WebPage);
  EXPECT_THAT(platform.openedAddresses, ElementsAre("https://larkspin.example.org/larkspin"));
}

// Only the archives speak for the disk: a data/disk.ini in the music folder
// (the working folder, where disk lookups go) changes nothing.
TEST_F(DiskIdentityTest, ADiskIniOnDiskIsNotTheDisks) {
  const std::filesystem::path previous = std::filesystem::current_path();
  music.file("data/disk.ini", "title = Not This\nweb = https://example.org/not-this\n");
  // Makes data/disk.ini reachable by its relative path, without which the test would pass for the
  // wrong reason.
  std::filesystem::current_path(music.root());
  const DiskIdentity identity = readDiskIdentity(files);
  // The working folder belongs to the whole process, so it is put back before the checks and later
  // tests do not inherit it.
  std::filesystem::current_path(previous);
  EXPECT_EQ(identity.title, "Larkspin[one]");
  EXPECT_EQ(identity.webAddress, "https://larkspin.example.org/larkspin");
}

struct IdentityCase {
  // Also becomes the test's name, so it has to stay unique once its punctuation is replaced.
  const char* what;
  std::string diskIni;
  std::string title;  // what the player takes
  std::string web;
};

class DiskIdentityValues : public DiskIdentityTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(DiskIdentityValues, OnlyValuesThePlayerCanShowAreTaken) {
  carry(GetParam().diskIni);
  const DiskIdentity identity = readDiskIdentity(files);
  EXPECT_EQ(identity.title, GetParam().title);
  EXPECT_EQ(identity.webAddress, GetParam().web);
}

// What the player falls back to; a case expects these wherever the disk.ini gives no usable value.
const std::string kTitle = "Larkspin[one]";
const std::string kWeb = "https://larkspin.example.org/larkspin";

// The title's limit counts bytes: 100 are kept whole, while 101 are refused rather than cut. An
// address needs http or https, something after the scheme and no blanks. The control character
// case splits its literal because the B would otherwise be read as another hex digit of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Values, DiskIdentityValues,
    ::testing::Values(IdentityCase{"both", "title=A\nweb=http://a.org\n", "A", "http://a.org"},
                      IdentityCase{"UTF-8 title", "title = Nachtlieder \xC3\xBC\n", "Nachtlieder \xC3\xBC", kWeb},
                      IdentityCase{"a later line wins", "title = A\ntitle = B\n", "B", kWeb},
                      IdentityCase{"control character",
                                   "title = A\x01"
                                   "B\n",
                                   kTitle, kWeb},
                      IdentityCase{"broken UTF-8", "title = A\xC3\n", kTitle, kWeb},
                      IdentityCase{"101 bytes", "title = " + std::string(101, 'x') + "\n", kTitle, kWeb},
                      IdentityCase{"100 bytes", "title = " + std::string(100, 'x') + "\n", std::string(100, 'x'), kWeb},
                      IdentityCase{"another scheme", "web = ftp://a.org\n", kTitle, kWeb},
                      IdentityCase{"a scheme alone", "web = https://\n", kTitle, kWeb},
                      IdentityCase{"an option for the opener", "web = --help\n", kTitle, kWeb},
                      IdentityCase{"a blank inside", "web = https://a.org/b c\n", kTitle, kWeb},
                      IdentityCase{"empty file", "", kTitle, kWeb}),
    [](const ::testing::TestParamInfo<IdentityCase>& param) {
      std::string name = param.param.what;
      // Test names may hold only letters, digits and underscores, so "UTF-8 title" becomes
      // UTF_8_title. The cast is needed because isalnum is undefined for negative char values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(DiskIni, ReadsSettingsCommentsAndTheCreditsSectionAsWritten) {
  // The text opens with a UTF-8 byte order mark and ends its lines with CR LF; neither may leak
  // into a key, a value or a credits line.
  const DiskIni ini = parseDiskIni(
      "\xEF\xBB\xBF# notes\r\n; more notes\r\nTitle =  Night Songs  \r\n\r\nweb=https://x.org\r\n"
      "[Credits]\r\nNIGHT SONGS\r\n\r\n# not a comment here\r\n  indented = kept\r\n");
  ASSERT_EQ(ini.settings.size(), 2u);
  // Keys are lowered in case, so Title is found as title, and the section name [Credits] is
  // matched without regard to case too.
  EXPECT_EQ(ini.settings[0].key, "title");
  EXPECT_EQ(ini.settings[0].value, "Night Songs");
  EXPECT_EQ(ini.settings[0].line, 3);
  EXPECT_EQ(ini.find("web")->value, "https://x.org");
  EXPECT_EQ(ini.find("ticker"), nullptr);
  ASSERT_TRUE(ini.credits.has_value());
  // Inside the credits nothing is interpreted: blank lines, a leading # and indentation stay, and
  // a line with = does not become a setting. The final line break adds no empty entry.
  EXPECT_THAT(*ini.credits, ElementsAre("NIGHT SONGS", "", "# not a comment here", "  indented = kept"));
  EXPECT_TRUE(ini.problems.empty());
}

TEST(DiskIni, ListsEachLineItCannotTakeWithItsNumber) {
  const DiskIni ini = parseDiskIni("title = A\njust words\n= no key\n[colours]\nbad key! = 1\n");
  ASSERT_EQ(ini.problems.size(), 4u);
  EXPECT_EQ(ini.problems[0].line, 2);
  EXPECT_EQ(ini.problems[1].line, 3);
  EXPECT_EQ(ini.problems[2].line, 4);
  // The message for an unknown section names the one that is accepted.
  EXPECT_NE(ini.problems[2].text.find("[credits]"), std::string::npos);
  EXPECT_EQ(ini.problems[3].line, 5);
  EXPECT_EQ(ini.settings.size(), 1u);
  EXPECT_FALSE(ini.credits.has_value());
}

}  // namespace
}  // namespace larkspin::testing
