// A folder tree in a fresh temporary folder, removed with the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace larkspin::testing {

class TempTree {
 public:
  TempTree() {
    // A fresh folder: create_directory answers false when the name is taken.
    std::random_device seed;
    std::mt19937_64 random((uint64_t{seed()} << 32) | seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() / ("larkspin-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        root_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no fresh temporary folder");
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  // Writes a file (parent folders made as needed); `relative` uses '/'.
  void file(std::string_view relative, std::string_view content = "x") const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  }

  void folder(std::string_view relative) const { std::filesystem::create_directories(root_ / relative); }

  // A symbolic link at `relative` pointing to `target` (as written).
  void link(std::string_view relative, std::string_view target) const {
    std::filesystem::create_symlink(target, root_ / relative);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace larkspin::testing
