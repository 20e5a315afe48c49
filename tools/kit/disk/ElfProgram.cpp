/*
 * Reads what a 64-bit Linux program needs to run, and rebuilds such a program without the sections
 * that are not loaded. Reader makes the bounds-checked reads, and readLayout uses it to gather the
 * header fields and section table that both readElfFacts and stripElf start from. readElfFacts
 * then follows the dynamic and version-needs sections into their string tables. stripElf keeps the
 * front of the file in place and appends the section names and a shorter table. The input is not
 * modified, and nothing is kept between calls.
 */
#include "disk/ElfProgram.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace larkspin::kit {

namespace {

// The parts of the ELF format read here (64-bit, little-endian).
constexpr size_t kHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
constexpr uint16_t kMachineX8664 = 62;
constexpr uint32_t kSectionNoBits = 8;
constexpr uint32_t kSectionDynamic = 6;
constexpr uint32_t kSectionSymbols = 2;
constexpr uint32_t kSectionVersionNeeds = 0x6ffffffe;
constexpr uint64_t kFlagAlloc = 0x2;
constexpr uint64_t kFlagInfoLink = 0x40;
constexpr int64_t kDynamicNeeded = 1;
constexpr int64_t kDynamicEnd = 0;

// Little-endian reads that fail instead of reading past the end.
class Reader {
 public:
  // Holds a view, not a copy: the bytes must outlive the Reader.
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  template <typename T>
  [[nodiscard]] bool read(uint64_t at, T& value) const {
    // Compares by subtraction, since `at + sizeof(T)` could wrap for an offset taken from a
    // damaged file. `value` is left alone on failure.
    if (at > bytes_.size() || bytes_.size() - at < sizeof(T)) return false;
    uint64_t result = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      result |= static_cast<uint64_t>(std::to_integer<uint8_t>(bytes_[at + i])) << (8 * i);
    value = static_cast<T>(result);
    return true;
  }

  // A NUL-terminated string starting at `at` within [begin, end).
  [[nodiscard]] std::optional<std::string> text(uint64_t begin, uint64_t end, uint64_t at) const {
    // `at` counts from `begin`, not from the start of the file. A string that reaches `end`
    // without its NUL is refused rather than cut.
    end = std::min<uint64_t>(end, bytes_.size());
    if (begin > end || at >= end - begin) return std::nullopt;
    std::string result;
    for (uint64_t i = begin + at; i < end; ++i) {
      const char c = static_cast<char>(bytes_[i]);
      if (c == '\0') return result;
      result += c;
    }
    return std::nullopt;
  }

  [[nodiscard]] uint64_t size() const { return bytes_.size(); }

 private:
  std::span<const std::byte> bytes_;
};

struct Section {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t flags = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
  uint32_t info = 0;
  uint64_t entrySize = 0;

  [[nodiscard]] bool loaded() const { return (flags & kFlagAlloc) != 0; }
  // A no-bits section (such as .bss) has a size in memory but takes no bytes in the file, so its
  // size must not count here.
  [[nodiscard]] uint64_t fileEnd() const { return type == kSectionNoBits ? offset : offset + size; }
};

// `sections` keeps the file's order and includes entry 0, so a section's link or info field can be
// used as an index into it. readLayout does not check those fields; whoever follows one compares
// it with the number of sections first.
struct Layout {
  uint64_t programHeaders = 0;
  uint16_t programHeaderSize = 0;
  uint16_t programHeaderCount = 0;
  uint64_t sectionHeaders = 0;
  uint16_t namesIndex = 0;
  std::vector<Section> sections;
};

// The fields at 16 (the address) and 48 (the alignment) are skipped, as nothing here uses them.
[[nodiscard]] bool readSection(const Reader& in, uint64_t at, Section& s) {
  return in.read(at, s.name) && in.read(at + 4, s.type) && in.read(at + 8, s.flags) && in.read(at + 24, s.offset) &&
         in.read(at + 32, s.size) && in.read(at + 40, s.link) && in.read(at + 44, s.info) &&
         in.read(at + 56, s.entrySize);
}

[[nodiscard]] std::optional<Layout> readLayout(const Reader& in, std::string& problem) {
  const auto bad = [&](const char* why) -> std::optional<Layout> {
    problem = why;
    return std::nullopt;
  };
  uint32_t magic = 0;
  uint8_t elfClass = 0, order = 0;
  uint16_t machine = 0, sectionHeaderSize = 0, sectionCount = 0;
  Layout layout;
  // The bytes 7F 'E' 'L' 'F', read little-endian.
  if (!in.read(0, magic) || magic != 0x464c457fu) return bad("not an ELF program (a Linux player)");
  if (!in.read(4, elfClass) || !in.read(5, order) || elfClass != 2 || order != 1 || !in.read(18, machine) ||
      machine != kMachineX8664)
    return bad("not a 64-bit x86-64 program");
  if (in.size() < kHeaderSize || !in.read(32, layout.programHeaders) || !in.read(40, layout.sectionHeaders) ||
      !in.read(54, layout.programHeaderSize) || !in.read(56, layout.programHeaderCount) ||
      !in.read(58, sectionHeaderSize) || !in.read(60, sectionCount) || !in.read(62, layout.namesIndex))
    return bad("its ELF header is cut short");
  // The names index is checked here, so later code may use it on `sections` directly.
  if (sectionCount == 0 || sectionHeaderSize != kSectionHeaderSize || layout.namesIndex >= sectionCount)
    return bad("its section table is missing or damaged");
  // Dividing the room that is left avoids a product or sum that could overflow: with 1000 bytes
  // left there is room for 15 headers, so a count of 16 is refused.
  if (layout.sectionHeaders > in.size() || (in.size() - layout.sectionHeaders) / kSectionHeaderSize < sectionCount)
    return bad("its section table lies outside the file");
  layout.sections.resize(sectionCount);
  for (uint16_t i = 0; i < sectionCount; ++i) {
    Section& s = layout.sections[i];
    if (!readSection(in, layout.sectionHeaders + uint64_t{i} * kSectionHeaderSize, s))
      return bad("its section table is cut short");
    // Later sums of offset and size rely on this to stay within the file. No-bits sections are
    // exempt, so their offsets remain unchecked.
    if (s.type != kSectionNoBits && (s.offset > in.size() || s.size > in.size() - s.offset))
      return bad("a section lies outside the file");
  }
  return layout;
}

// DT_NEEDED entries of the dynamic section, in order.
[[nodiscard]] bool readNeeded(const Reader& in, const Layout& layout, std::vector<std::string>& needed) {
  // A program without a dynamic section needs no libraries: that is success with an empty list.
  for (const Section& s : layout.sections) {
    if (s.type != kSectionDynamic) continue;
    if (s.link >= layout.sections.size()) return false;
    const Section& strings = layout.sections[s.link];
    // Each entry is 16 bytes, a tag and a value; for a needed library the value is the name's
    // offset in the linked string table.
    for (uint64_t at = s.offset; at + 16 <= s.offset + s.size; at += 16) {
      int64_t tag = 0;
      uint64_t value = 0;
      if (!in.read(at, tag) || !in.read(at + 8, value)) return false;
      if (tag == kDynamicEnd) break;
      if (tag != kDynamicNeeded) continue;
      const std::optional<std::string> name = in.text(strings.offset, strings.offset + strings.size, value);
      if (!name) return false;
      needed.push_back(*name);
    }
  }
  return true;
}

// The versions named by the version-needs section: GLIBC_2.31 and the like.
[[nodiscard]] bool readVersionNeeds(const Reader& in, const Layout& layout, std::vector<std::string>& versions) {
  for (const Section& s : layout.sections) {
    if (s.type != kSectionVersionNeeds) continue;
    if (s.link >= layout.sections.size()) return false;
    const Section& strings = layout.sections[s.link];
    // The records form two levels of chains with relative offsets: `aux` and `next` count from the
    // current need, `auxNext` from the current version entry. Each need stands for one library,
    // each entry below it for one version asked of it.
    uint64_t need = s.offset;
    // At most one entry per 16 bytes of the section: a loop of links ends.
    for (uint64_t count = 0; count < s.size / 16 + 1; ++count) {
      uint16_t auxCount = 0;
      uint32_t aux = 0, next = 0;
      if (!in.read(need + 2, auxCount) || !in.read(need + 8, aux) || !in.read(need + 12, next)) return false;
      uint64_t at = need + aux;
      for (uint16_t i = 0; i < auxCount; ++i) {
        uint32_t name = 0, auxNext = 0;
        if (!in.read(at + 8, name) || !in.read(at + 12, auxNext)) return false;
        const std::optional<std::string> text = in.text(strings.offset, strings.offset + strings.size, name);
        if (!text) return false;
        versions.push_back(*text);
        at += auxNext;
      }
      if (next == 0) break;
      need += next;
    }
  }
  return true;
}

// The leading dotted number as its parts: "2.2.5" gives {2, 2, 5}. Reading stops at the first
// other character, so "PRIVATE" gives no parts at all.
[[nodiscard]] std::vector<unsigned> versionParts(const std::string& version) {
  std::vector<unsigned> parts;
  unsigned part = 0;
  bool digits = false;
  for (const char c : version) {
    if (c >= '0' && c <= '9') {
      part = part * 10 + static_cast<unsigned>(c - '0');
      digits = true;
    } else if (c == '.' && digits) {
      parts.push_back(part);
      part = 0;
      digits = false;
    } else {
      break;
    }
  }
  if (digits) parts.push_back(part);
  return parts;
}

// The caller makes sure that `at + size` lies within `bytes`.
void put(std::vector<std::byte>& bytes, uint64_t at, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// Compares part by part as numbers, so 2.31 is newer than 2.9, and 2.31.1 newer than 2.31. Equal
// versions are not newer, and neither is an empty one, so a program that names no glibc version
// passes any floor.
bool versionNewer(const std::string& a, const std::string& b) { return versionParts(a) > versionParts(b); }

std::optional<ElfFacts> readElfFacts(std::span<const std::byte> file, std::string& problem) {
  const Reader in(file);
  const std::optional<Layout> layout = readLayout(in, problem);
  if (!layout) return std::nullopt;
  ElfFacts facts;
  std::vector<std::string> versions;
  if (!readNeeded(in, *layout, facts.needed) || !readVersionNeeds(in, *layout, versions)) {
    problem = "its dynamic section is damaged";
    return std::nullopt;
  }
  constexpr std::string_view kGlibc = "GLIBC_";
  for (const std::string& version : versions) {
    // Skips versions of other libraries and names without a number, such as GLIBC_PRIVATE.
    if (version.rfind(kGlibc, 0) != 0 || versionParts(version.substr(kGlibc.size())).empty()) continue;
    const std::string number = version.substr(kGlibc.size());
    if (facts.newestGlibc.empty() || versionNewer(number, facts.newestGlibc)) facts.newestGlibc = number;
  }
  const Section& names = layout->sections[layout->namesIndex];
  for (const Section& s : layout->sections) {
    const std::optional<std::string> name = in.text(names.offset, names.offset + names.size, s.name);
    // The type is that of the full symbol table, not of the dynamic one a running program needs. A
    // section name that cannot be read is passed over, not treated as damage.
    if (s.type == kSectionSymbols || (name && name->rfind(".debug", 0) == 0)) facts.hasSymbols = true;
  }
  return facts;
}

// Drops all sections that are not loaded, not just symbols. On a failure it returns a copy of the
// input and says why in `problem`; when there is nothing to drop it also returns a copy, but
// leaves `problem` as it was.
std::vector<std::byte> stripElf(std::span<const std::byte> file, std::string& problem) {
  const Reader in(file);
  const auto unchanged = [&] { return std::vector<std::byte>(file.begin(), file.end()); };
  const std::optional<Layout> layout = readLayout(in, problem);
  if (!layout) return unchanged();
  // Loaded sections first, then the ones to drop: the loaded ones keep their
  // indices, so the links between them stay right.
  const std::vector<Section>& sections = layout->sections;
  // Entry 0 is the reserved empty section: it is not loaded, yet has to stay first. With null,
  // .text, .dynamic, .comment, .symtab and .shstrtab, `kept` ends at 3.
  size_t kept = 1;
  while (kept < sections.size() && sections[kept].loaded()) ++kept;
  for (size_t i = kept; i < sections.size(); ++i) {
    if (sections[i].loaded()) {
      problem = "a loaded section follows one that is not: left as it is";
      return unchanged();
    }
  }
  // Nothing to gain: all sections are loaded, or the section names are the single one that is not.
  if (kept == sections.size() || (kept == sections.size() - 1 && layout->namesIndex == kept)) return unchanged();
  for (size_t i = 1; i < kept; ++i) {
    // The info field holds a section index just when this flag is set; otherwise it is some other
    // number and must not be compared.
    const bool infoLinks = (sections[i].flags & kFlagInfoLink) != 0;
    if (sections[i].link >= kept || (infoLinks && sections[i].info >= kept)) {
      problem = "a loaded section refers to one that is not: left as it is";
      return unchanged();
    }
  }
  // The end of what must stay: the furthest byte of the header, the loaded sections, the segments
  // and the program header table. Everything before it is copied to the same offset, so the
  // addresses and offsets in the kept headers still hold.
  uint64_t end = kHeaderSize;
  for (size_t i = 1; i < kept; ++i) end = std::max(end, sections[i].fileEnd());
  for (uint16_t i = 0; i < layout->programHeaderCount; ++i) {
    const uint64_t at = layout->programHeaders + uint64_t{i} * layout->programHeaderSize;
    uint64_t offset = 0, size = 0;
    // The segment's offset in the file and its size there, at 8 and 32 in its header.
    if (!in.read(at + 8, offset) || !in.read(at + 32, size) || offset > in.size() || size > in.size() - offset) {
      problem = "its program headers are damaged: left as it is";
      return unchanged();
    }
    end = std::max(end, offset + size);
  }
  end = std::max(end, layout->programHeaders + uint64_t{layout->programHeaderCount} * layout->programHeaderSize);
  // Catches a program header table that runs past the file, and a no-bits section whose offset
  // does, before the copy below relies on `end`.
  if (end > in.size()) {
    problem = "its program headers lie outside the file: left as it is";
    return unchanged();
  }
  // The loaded part, then the section names, then the shortened table.
  const Section& names = sections[layout->namesIndex];
  std::vector<std::byte> out(file.begin(), file.begin() + static_cast<ptrdiff_t>(end));
  const uint64_t namesAt = out.size();
  // Copied whole, so the name offsets in the kept headers still point at the right names.
  out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(names.offset),
             file.begin() + static_cast<ptrdiff_t>(names.offset + names.size));
  // Rounds up to a multiple of 8 to align the table: 1001 bytes become 1008.
  out.resize((out.size() + 7) / 8 * 8);
  const uint64_t tableAt = out.size();
  out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(layout->sectionHeaders),
             file.begin() + static_cast<ptrdiff_t>(layout->sectionHeaders + kept * kSectionHeaderSize));
  const size_t namesEntry = out.size();
  // The header of the names section follows the kept ones directly, which makes its new index
  // `kept`.
  out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(layout->sectionHeaders +
                                                              layout->namesIndex * kSectionHeaderSize),
             file.begin() + static_cast<ptrdiff_t>(layout->sectionHeaders +
                                                   (layout->namesIndex + 1u) * kSectionHeaderSize));
  // The copied header still has the old place of the names; its size is unchanged.
  put(out, namesEntry + 24, namesAt, 8);
  // The ELF header is patched last to match: where the table starts, how many entries it has, and
  // which one holds the names. In the example above that is 4 entries with the names at 3. The
  // count fits its two bytes, as it is no larger than the old one.
  put(out, 40, tableAt, 8);
  put(out, 60, kept + 1, 2);
  put(out, 62, kept, 2);
  // An empty `problem` is how the caller tells success, so text left from earlier has to go.
  problem.clear();
  return out;
}

}  // namespace larkspin::kit
