// Builds PAK archive images byte by byte, including malformed ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::testing {

// Assembles an archive image in memory: a header of five 32-bit numbers, a directory with one
// entry per record, then the records' data end to end in the same order. The add, magic and count
// calls only store values and can be chained; build lays out the bytes and leaves the builder
// unchanged. A number left at -1 is worked out from the record's own strings, while another value
// is written as given, so a test can make an entry contradict its data.
struct RawRecord {
  std::string name;
  std::string data;
  int32_t nameLength = -1;  // -1: the name's real length
  int32_t offset = -1;      // -1: where the data lands
  int32_t storedSize = -1;  // -1: the data's size
  int32_t unpackedSize = -1;
};

class PakBytes {
 public:
  PakBytes& add(RawRecord record) {
    records_.push_back(std::move(record));
    return *this;
  }
  PakBytes& add(std::string name, std::string data) { return add(RawRecord{std::move(name), std::move(data)}); }
  PakBytes& magic(uint32_t first, uint32_t second) {
    magic1_ = first, magic2_ = second;
    return *this;
  }
  PakBytes& count(int32_t value) {
    count_ = value;
    return *this;
  }

  [[nodiscard]] std::vector<std::byte> build() const {
    std::vector<std::byte> out;
    put(out, magic1_), put(out, magic2_), put(out, 1), put(out, 3);
    put(out, static_cast<uint32_t>(count_.value_or(static_cast<int32_t>(records_.size()))));
    // The data starts after the 20 header bytes and, for each record, four numbers and the name: a
    // single a.txt gives 20 + 16 + 5 = 41.
    size_t directory = 20;
    for (const RawRecord& r : records_) directory += 16 + r.name.size();
    size_t dataAt = directory;
    for (const RawRecord& r : records_) {
      put(out, static_cast<uint32_t>(r.nameLength == -1 ? static_cast<int32_t>(r.name.size()) : r.nameLength));
      for (char c : r.name) out.push_back(static_cast<std::byte>(c));
      const auto size = static_cast<int32_t>(r.data.size());
      put(out, static_cast<uint32_t>(r.offset == -1 ? static_cast<int32_t>(dataAt) : r.offset));
      put(out, static_cast<uint32_t>(r.storedSize == -1 ? size : r.storedSize));
      put(out, static_cast<uint32_t>(r.unpackedSize == -1 ? size : r.unpackedSize));
      // Advances by the real length whatever the record claims, so a false size in one entry
      // leaves its neighbours' offsets right.
      dataAt += r.data.size();
    }
    for (const RawRecord& r : records_)
      for (char c : r.data) out.push_back(static_cast<std::byte>(c));
    return out;
  }

 private:
  static void put(std::vector<std::byte>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::byte>(value >> shift));
  }

  std::vector<RawRecord> records_;
  uint32_t magic1_ = 0x00006E71;
  uint32_t magic2_ = 0x097DD4D3;
  std::optional<int32_t> count_;  // unset: the number of records
};

inline std::string text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace larkspin::testing
