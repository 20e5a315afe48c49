// The skin archive a disk's player carries after its own bytes: the trailer
// that finds it, and reading it back from a program file.
#include "platform/CarriedArchive.h"

#include "support/TempTree.h"
#include "vfs/PakBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace larkspin {
namespace {

using testing::PakBytes;
using testing::TempTree;

// The view's own length bounds the copy, so zero bytes inside a std::string come through too, and
// the returned vector owns its bytes.
std::vector<std::byte> bytesOf(std::string_view text) {
  const auto* begin = reinterpret_cast<const std::byte*>(text.data());
  return {begin, begin + text.size()};
}

void writeFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A program's bytes, then `archive` and a trailer naming `place` (by
// default where the archive really lies).
std::vector<std::byte> carrying(const std::vector<std::byte>& archive, std::optional<CarriedPlace> place = {}) {
  // The literal is split after \x7F because a hex escape takes in every hex digit that follows:
  // joined up, the E of ELF would become part of it. The program comes to 32 bytes, so the archive
  // really starts at offset 32.
  const std::vector<std::byte> program = bytesOf(
      "\x7F"
      "ELF and the program's own bytes");
  const CarriedPlace real{program.size(), archive.size()};
  // A given place changes what the trailer says and nothing else. The archive still lies right
  // after the program, so a case can lie about the offset or size of an otherwise well-formed
  // file.
  const std::vector<std::byte> trailer = makeCarriedTrailer(place.value_or(real));
  // Sized first and filled in place: GCC 12 at -O3 sees false overflows in
  // growing inserts here.
  std::vector<std::byte> file(program.size() + archive.size() + trailer.size());
  // Each copy returns the end of what it wrote, which is where the next part starts. The three
  // sizes add up to the whole file, so the trailer ends exactly at its last byte.
  auto next = std::copy(program.begin(), program.end(), file.begin());
  next = std::copy(archive.begin(), archive.end(), next);
  std::copy(trailer.begin(), trailer.end(), next);
  return file;
}

TEST(CarriedArchive, AnArchiveAppendedWithItsTrailerIsFoundWhole) {
  TempTree folder;
  const std::vector<std::byte> archive = PakBytes().add("cover.tga", "pixels").build();
  writeFile(folder.root() / "player", carrying(archive));
  const CarriedArchive carried = readCarriedArchive(folder.root() / "player");
  EXPECT_EQ(carried.status, CarriedStatus::Found);
  // Comparing the whole vector shows that neither the program's bytes before the archive nor the
  // trailer after it are taken along.
  EXPECT_EQ(carried.bytes, archive);
}

TEST(CarriedArchive, AProgramWithoutOneOrAFileThatIsNotThereCarriesNothing) {
  TempTree folder;
  writeFile(folder.root() / "player", bytesOf(std::string(100, 'p')));
  // Only 16 bytes long. A file this short counts as carrying nothing, not as damaged, and so does
  // a missing one, so the caller needs no check of its own first.
  writeFile(folder.root() / "short", bytesOf("LARKSPIN:SKINPAK"));
  for (const char* name : {"player", "short", "missing"}) {
    const CarriedArchive carried = readCarriedArchive(folder.root() / name);
    EXPECT_EQ(carried.status, CarriedStatus::None) << name;
    EXPECT_TRUE(carried.bytes.empty()) << name;
  }
}

struct DamageCase {
  const char* what;
  // A function rather than ready bytes, because the archive is built inside the test body. The
  // cases that need no real archive ignore the argument.
  std::function<std::vector<std::byte>(const std::vector<std::byte>& archive)> file;
};

class CarriedArchiveDamage : public ::testing::TestWithParam<DamageCase> {};

// The first three cases put a false place in the trailer of a good archive. The last two have a
// truthful trailer around bytes that are no archive: 3 bytes, then 64 of the same letter. Either
// way the result must hold no bytes.
TEST_P(CarriedArchiveDamage, ATrailerThatDoesNotHoldTogetherIsDamagedNotFound) {
  TempTree folder;
  const std::vector<std::byte> archive = PakBytes().add("cover.tga", "pixels").build();
  writeFile(folder.root() / "player", GetParam().file(archive));
  const CarriedArchive carried = readCarriedArchive(folder.root() / "player");
  EXPECT_EQ(carried.status, CarriedStatus::Damaged);
  EXPECT_TRUE(carried.bytes.empty());
}

// The last argument turns `what` into the test's name, so each must be unique and made of letters
// and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarriedArchiveDamage,
    ::testing::Values(DamageCase{"ArchiveNotBeforeTheTrailer",
                                 [](const auto& archive) {
                                   // This range lies inside the file but ends 32 bytes before the
                                   // trailer starts, so a bounds check alone would let it pass.
                                   return carrying(archive, CarriedPlace{0, archive.size()});
                                 }},
                      DamageCase{"SizeBeyondTheFile",
                                 [](const auto& archive) {
                                   // The shift is done in 64 bits because 1 << 40 does not fit an
                                   // int.
                                   return carrying(archive, CarriedPlace{8, uint64_t{1} << 40});
                                 }},
                      DamageCase{"OffsetBeyondTheFile",
                                 [](const auto& archive) {
                                   // The offset is 2^64 - 5, so adding the size of 5 wraps round
                                   // to 0. A check that compares only that sum with the file's
                                   // size would accept it.
                                   return carrying(archive, CarriedPlace{~uint64_t{0} - 4, 5});
                                 }},
                      DamageCase{"ShorterThanAPakHeader", [](const auto&) { return carrying(bytesOf("PAK")); }},
                      DamageCase{"NotAPakArchive",
                                 [](const auto&) { return carrying(bytesOf(std::string(64, 'x'))); }}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.what); });

TEST(CarriedArchive, TheTrailerReadsBackTheWayItWasWritten) {
  const std::vector<std::byte> trailer = makeCarriedTrailer({1000, 4631166});
  ASSERT_EQ(trailer.size(), kCarriedTrailerSize);
  // The second argument is the size of the whole file, so no file of 4 MB is needed. The archive
  // ends at 1000 + 4631166 = 4632166, just where the trailer begins.
  const CarriedTrailer read = readCarriedTrailer(trailer, 1000 + 4631166 + kCarriedTrailerSize);
  EXPECT_EQ(read.status, CarriedStatus::Found);
  EXPECT_EQ(read.place, (CarriedPlace{1000, 4631166}));
  // One byte more leaves a gap between the archive's end and the trailer.
  EXPECT_EQ(readCarriedTrailer(trailer, 1000 + 4631166 + kCarriedTrailerSize + 1).status, CarriedStatus::Damaged);
  EXPECT_EQ(readCarriedTrailer(std::span(trailer).first(31), 5000000).status, CarriedStatus::None);
}

}  // namespace
}  // namespace larkspin
