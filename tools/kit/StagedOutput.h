// Output that appears complete or not at all. The files are written into a
// staging place beside their target and moved there by commit(); an object
// destroyed without a successful commit removes what it staged, and a
// folder it created for the target, so a failure leaves nothing behind.
// Only std::filesystem: renames within one folder, no system calls.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace larkspin::kit {

// A folder of files. The staging folder lies inside the target folder, so
// that a target that cannot be written is found before any work is done.
class StagedFolder {
 public:
  // Creates the target folder if it is missing (its parent must exist) and
  // a fresh staging folder in it. Null, with one line in `problem`, when
  // either cannot be made.
  [[nodiscard]] static std::unique_ptr<StagedFolder> create(const std::filesystem::path& target, std::string& problem);
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write the files.
  [[nodiscard]] const std::filesystem::path& staging() const { return staging_; }

  // Removes the target's files whose names `stale` accepts (an earlier
  // run's output), then moves every staged file into the target.
  [[nodiscard]] bool commit(const std::function<bool(const std::string& name)>& stale, std::string& problem);

 private:
  StagedFolder(std::filesystem::path target, std::filesystem::path staging, bool madeTarget);

  std::filesystem::path target_;
  std::filesystem::path staging_;
  bool madeTarget_ = false;
  bool committed_ = false;
};

// One file, written under a staging name in the target's folder and
// renamed over the target by commit().
class StagedFile {
 public:
  // Null, with one line in `problem`, when the staging file cannot be
  // created (the folder is missing or not writable, the target is a folder).
  [[nodiscard]] static std::unique_ptr<StagedFile> create(const std::filesystem::path& target, std::string& problem);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  [[nodiscard]] const std::filesystem::path& staging() const { return staging_; }
  [[nodiscard]] bool commit(std::string& problem);

 private:
  StagedFile(std::filesystem::path target, std::filesystem::path staging);

  std::filesystem::path target_;
  std::filesystem::path staging_;
  bool committed_ = false;
};

// A whole new folder, built under a staging name beside the target and
// renamed to it by commit(). The target must not exist yet, or be an empty
// folder, so nothing of anyone's is ever replaced.
class StagedTree {
 public:
  // Null, with one line in `problem`, when the target holds something or
  // its parent folder cannot be written.
  [[nodiscard]] static std::unique_ptr<StagedTree> create(const std::filesystem::path& target, std::string& problem);
  ~StagedTree();
  StagedTree(const StagedTree&) = delete;
  StagedTree& operator=(const StagedTree&) = delete;

  [[nodiscard]] const std::filesystem::path& staging() const { return staging_; }
  [[nodiscard]] bool commit(std::string& problem);

 private:
  StagedTree(std::filesystem::path target, std::filesystem::path staging);

  std::filesystem::path target_;
  std::filesystem::path staging_;
  bool committed_ = false;
};

}  // namespace larkspin::kit
