// What the kit needs to know of a Linux player before it puts it on a disk,
// read from its ELF headers on any system (the Windows kit makes disks too),
// and the copy it puts there: without the sections a program never loads.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace larkspin::kit {

struct ElfFacts {
  std::vector<std::string> needed;  // the libraries it asks the loader for (DT_NEEDED), in order
  std::string newestGlibc;          // the newest glibc version it asks for ("2.31"); empty for none
  bool hasSymbols = false;          // a symbol table or debugging information: it can be stripped
};

// The facts of a 64-bit x86-64 ELF program. Nothing, with one line in
// `problem`, for anything else or a file whose headers do not hold together.
[[nodiscard]] std::optional<ElfFacts> readElfFacts(std::span<const std::byte> file, std::string& problem);

// `file` without its symbol table and debugging information: the sections
// that are not loaded and lie after every loaded one are dropped, with the
// bytes they held. A file without such sections comes back as it is; one
// whose layout does not allow it (a dropped section before a loaded one)
// too, and `problem` says why.
[[nodiscard]] std::vector<std::byte> stripElf(std::span<const std::byte> file, std::string& problem);

// True for "1.2" < "1.10" style comparison of dotted versions.
[[nodiscard]] bool versionNewer(const std::string& a, const std::string& b);

}  // namespace larkspin::kit
