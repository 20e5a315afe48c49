// The players a disk carries: what the kit reads of a Linux player's ELF
// headers and of a Windows player's PE headers, the stripped copy it puts on
// a disk (which must still run), and which players a request takes.
#include "disk/DiskPlayers.h"
#include "disk/ElfProgram.h"
#include "skin/PictureFiles.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace larkspin::kit {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// This test program: a Linux program of this build, with symbols and
// debugging information (RelWithDebInfo) and the libraries of its tests.
const std::vector<std::byte>& thisProgram() {
  // The file is read once, at the first call, and the reference stays valid until the process
  // ends. Tests share these bytes, so one that changes them works on a copy.
  static const std::vector<std::byte> program = *readFileBytes("/proc/self/exe");
  return program;
}

// The headers of a 64-bit Windows program as far as the kit reads them:
// "MZ", the offset of the PE header, its signature, machine, the optional
// header's magic and subsystem.
std::vector<std::byte> windowsHeaders(uint16_t machine = 0x8664, uint16_t magic = 0x20B, uint16_t subsystem = 2) {
  // Bytes not set below stay zero. put writes the lowest byte first, so 0x5A4D lands as 4D 5A, the
  // letters MZ.
  std::vector<std::byte> bytes(0x200);
  const auto put = [&](size_t at, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
  };
  put(0, 0x5A4D, 2);
  put(0x3C, 0x80, 4);
  put(0x80, 0x00004550, 4);
  put(0x84, machine, 2);
  // The optional header starts 24 bytes after the PE offset: 4 bytes of signature and 20 of file
  // header. The subsystem lies 68 bytes into it, at 0x80 + 24 + 68 = 0xDC.
  put(0x80 + 24, magic, 2);
  put(0x80 + 24 + 68, subsystem, 2);
  return bytes;
}

TEST(ElfProgram, ReadsWhatAPlayerAsksOfTheSystem) {
  std::string problem;
  const std::optional<ElfFacts> facts = readElfFacts(thisProgram(), problem);
  ASSERT_TRUE(facts) << problem;
  EXPECT_THAT(facts->needed, Contains("libc.so.6"));
  EXPECT_THAT(facts->needed, Contains(::testing::StartsWith("libstdc++.so")));
  EXPECT_FALSE(facts->newestGlibc.empty());
  EXPECT_TRUE(versionNewer(facts->newestGlibc, "2.16")) << facts->newestGlibc;
  EXPECT_TRUE(facts->hasSymbols);
}

TEST(ElfProgram, TheStrippedCopyRunsAndAsksForTheSame) {
  const std::vector<std::byte>& program = thisProgram();
  std::string problem;
  // On failure stripElf hands its input back, so the empty problem text is what tells success.
  const std::vector<std::byte> stripped = stripElf(program, problem);
  ASSERT_TRUE(problem.empty()) << problem;
  EXPECT_LT(stripped.size(), program.size());
  const std::optional<ElfFacts> before = readElfFacts(program, problem);
  const std::optional<ElfFacts> after = readElfFacts(stripped, problem);
  ASSERT_TRUE(after) << problem;
  EXPECT_FALSE(after->hasSymbols);
  EXPECT_EQ(after->needed, before->needed);
  EXPECT_EQ(after->newestGlibc, before->newestGlibc);
  // Stripping what is already stripped changes nothing.
  EXPECT_EQ(stripElf(stripped, problem), stripped);

  testing::TempTree folder;
  const fs::path copy = folder.root() / "stripped";
  ASSERT_TRUE(writeFileBytes(copy, stripped));
  fs::permissions(copy, fs::perms(0755));
  // The filter matches no test, so the copy only has to load, link its libraries and exit with 0.
  // Without it the copy would run this test again, and so on without end.
  const std::string command = copy.string() + " --gtest_filter=NoSuchTest >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stripped program does not run: " << status;
}

TEST(ElfProgram, WhatIsNotAWholeElfProgramIsNamedNotRead) {
  const std::vector<std::byte>& program = thisProgram();
  // The cuts hit different checks: 40 bytes are less than the 64-byte ELF header, while 4096 bytes
  // hold the header but not the section table it points to.
  const struct {
    std::string name;
    std::vector<std::byte> bytes;
    std::string problem;
  } cases[] = {
      {"empty", {}, "not an ELF program"},
      {"text", std::vector<std::byte>(100, std::byte{'x'}), "not an ELF program"},
      {"the header cut short", {program.begin(), program.begin() + 40}, "cut short"},
      {"the section table cut off", {program.begin(), program.begin() + 4096}, "outside the file"},
      {"a Windows program", windowsHeaders(), "not an ELF program"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(readElfFacts(c.bytes, problem)) << c.name;
    EXPECT_THAT(problem, HasSubstr(c.problem)) << c.name;
    EXPECT_EQ(stripElf(c.bytes, problem), c.bytes) << c.name << ": left as it is";
  }
  // The shared bytes are const, so a copy is changed. Byte 18 is the low byte of the header's
  // machine field; the rest stays a whole program.
  std::vector<std::byte> wrongMachine = program;
  wrongMachine[18] = std::byte{0xB7};  // aarch64
  std::string problem;
  EXPECT_FALSE(readElfFacts(wrongMachine, problem));
  EXPECT_THAT(problem, HasSubstr("x86-64"));
}

TEST(ElfProgram, VersionsCompareByTheirNumbers) {
  EXPECT_TRUE(versionNewer("2.32", "2.31"));
  // The first differing number decides, 4 against 3, and not the length of the version.
  EXPECT_TRUE(versionNewer("2.4", "2.3.4"));
  // As text, 10.0 would sort before 9.9.
  EXPECT_TRUE(versionNewer("10.0", "9.9"));
  EXPECT_FALSE(versionNewer("2.31", "2.31"));
  EXPECT_FALSE(versionNewer("2.2.5", "2.31"));
  EXPECT_FALSE(versionNewer("", "2.31"));
}

TEST(DiskPlayers, AWindowsPlayerIsA64BitDesktopProgram) {
  // No value means the player is accepted; otherwise the value is the reason. value_or("") below
  // makes a player accepted by mistake fail the text match.
  EXPECT_EQ(notAWindowsPlayer(windowsHeaders()), std::nullopt);
  EXPECT_THAT(notAWindowsPlayer(windowsHeaders(0x14C)).value_or(""), HasSubstr("64-bit"));
  // The machine says 64-bit here while the optional header is the 32-bit kind, so both fields have
  // to be checked.
  EXPECT_THAT(notAWindowsPlayer(windowsHeaders(0x8664, 0x10B)).value_or(""), HasSubstr("64-bit"));
  EXPECT_THAT(notAWindowsPlayer(windowsHeaders(0x8664, 0x20B, 3)).value_or(""), HasSubstr("console"));
  EXPECT_THAT(notAWindowsPlayer(thisProgram()).value_or(""), HasSubstr("not a Windows program"));
  std::vector<std::byte> pointsOutside = windowsHeaders();
  // This is the highest byte of the PE offset, which grows from 0x80 to 0x7F000080, far beyond the
  // 512 bytes of the file.
  pointsOutside[0x3F] = std::byte{0x7F};
  EXPECT_THAT(notAWindowsPlayer(pointsOutside).value_or(""), HasSubstr("not a Windows program"));
}

TEST(DiskPlayers, BothPlayersComeFromBesideTheKitUnlessNamedOrLeftOut) {
  testing::TempTree kit;
  // larkspin is the name looked for beside the kit; other.exe is not, so it is used only when a
  // request names it.
  ASSERT_TRUE(writeFileBytes(kit.root() / "larkspin", thisProgram()));
  ASSERT_TRUE(writeFileBytes(kit.root() / "other.exe", windowsHeaders()));
  std::vector<std::string> problems;

  // No larkspin.exe beside the kit: the maker is told how to go on.
  EXPECT_FALSE(prepareDiskPlayers({}, kit.root(), problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr("no Windows player beside the kit"));
  EXPECT_THAT(problems[0], HasSubstr("--windows-player"));
  EXPECT_THAT(problems[0], HasSubstr("--only linux"));

  problems.clear();
  PlayerRequest both;
  both.windowsPlayer = kit.root() / "other.exe";
  const std::optional<std::vector<DiskPlayer>> players = prepareDiskPlayers(both, kit.root(), problems);
  ASSERT_TRUE(players) << ::testing::PrintToString(problems);
  ASSERT_EQ(players->size(), 2u);
  // The Linux player comes first in the list. Its program is the stripped copy, while sourceSize
  // keeps the size before stripping.
  const DiskPlayer& linux = (*players)[0];
  EXPECT_EQ(linux.system, PlayerSystem::Linux);
  EXPECT_TRUE(linux.stripped);
  EXPECT_LT(linux.program.size(), linux.sourceSize);
  EXPECT_FALSE(linux.portable()) << "this build links libstdc++ and a glibc newer than 2.31";
  EXPECT_EQ((*players)[1].system, PlayerSystem::Windows);
  EXPECT_EQ((*players)[1].program, windowsHeaders());

  PlayerRequest windowsOnly;
  windowsOnly.forLinux = false;
  windowsOnly.linuxPlayer = kit.root() / "missing";  // not asked for, so not looked at
  windowsOnly.windowsPlayer = kit.root() / "larkspin";
  problems.clear();
  EXPECT_FALSE(prepareDiskPlayers(windowsOnly, kit.root(), problems));
  // One problem, not two, shows that the missing Linux player was passed over.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr("not a Windows program"));
  EXPECT_THAT(problems[0], HasSubstr("larkspin.exe"));

  PlayerRequest linuxOnly;
  linuxOnly.forWindows = false;
  linuxOnly.linuxPlayer = kit.root() / "other.exe";
  problems.clear();
  EXPECT_FALSE(prepareDiskPlayers(linuxOnly, kit.root(), problems));
  // No larkspin.exe lies beside the kit, yet only the Linux player is reported, since Windows was
  // not asked for.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr("not an ELF program"));
}

}  // namespace
}  // namespace larkspin::kit
