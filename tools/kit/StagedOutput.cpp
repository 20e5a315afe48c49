#include "StagedOutput.h"

#include <fstream>
#include <random>
#include <system_error>
#include <vector>

namespace larkspin::kit {

namespace fs = std::filesystem;

namespace {

// A name no earlier run left behind: ".NAME.partial-" and 64 random bits.
[[nodiscard]] std::string stagingName(const std::string& name) {
  std::random_device random;
  const uint64_t bits = (static_cast<uint64_t>(random()) << 32) ^ random();
  constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  for (int shift = 60; shift >= 0; shift -= 4) suffix += kHex[(bits >> shift) & 0xFu];
  return "." + name + ".partial-" + suffix;
}

[[nodiscard]] std::string failure(const fs::path& path, const std::error_code& error) {
  return path.string() + ": " + error.message();
}

// Moves what was staged to its target in one rename.
[[nodiscard]] bool renameOver(const fs::path& staging, const fs::path& target, std::string& problem) {
  std::error_code error;
  fs::rename(staging, target, error);
  if (error) problem = failure(target, error);
  return !error;
}

}  // namespace

StagedFolder::StagedFolder(fs::path target, fs::path staging, bool madeTarget)
    : target_(std::move(target)), staging_(std::move(staging)), madeTarget_(madeTarget) {}

std::unique_ptr<StagedFolder> StagedFolder::create(const fs::path& target, std::string& problem) {
  std::error_code error;
  const bool madeTarget = fs::create_directory(target, error);
  if (error) {
    problem = failure(target, error);
    return nullptr;
  }
  if (!fs::is_directory(target, error)) {
    problem = target.string() + ": not a folder";
    return nullptr;
  }
  const fs::path staging = target / stagingName("frames");
  if (!fs::create_directory(staging, error)) {
    problem = error ? failure(target, error) : target.string() + ": cannot be written";
    if (madeTarget) fs::remove(target, error);
    return nullptr;
  }
  return std::unique_ptr<StagedFolder>(new StagedFolder(target, staging, madeTarget));
}

StagedFolder::~StagedFolder() {
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
  if (!committed_ && madeTarget_) fs::remove(target_, ignored);
}

bool StagedFolder::commit(const std::function<bool(const std::string& name)>& stale, std::string& problem) {
  std::error_code error;
  std::vector<fs::path> old;
  for (fs::directory_iterator it(target_, error), end; !error && it != end; it.increment(error)) {
    if (it->path() != staging_ && stale(it->path().filename().string())) old.push_back(it->path());
  }
  for (const fs::path& path : old) {
    if (!error) fs::remove(path, error);
  }
  std::vector<fs::path> staged;
  for (fs::directory_iterator it(staging_, error), end; !error && it != end; it.increment(error)) {
    staged.push_back(it->path());
  }
  for (const fs::path& path : staged) {
    if (!error) fs::rename(path, target_ / path.filename(), error);
  }
  if (error) {
    problem = failure(target_, error);
    return false;
  }
  committed_ = true;
  return true;
}

StagedFile::StagedFile(fs::path target, fs::path staging) : target_(std::move(target)), staging_(std::move(staging)) {}

std::unique_ptr<StagedFile> StagedFile::create(const fs::path& target, std::string& problem) {
  std::error_code error;
  if (fs::is_directory(target, error)) {
    problem = target.string() + ": a folder";
    return nullptr;
  }
  const fs::path staging = target.parent_path() / stagingName(target.filename().string());
  if (!std::ofstream(staging, std::ios::binary)) {
    problem = target.string() + ": cannot be written";
    return nullptr;
  }
  return std::unique_ptr<StagedFile>(new StagedFile(target, staging));
}

StagedFile::~StagedFile() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove(staging_, ignored);
}

bool StagedFile::commit(std::string& problem) {
  committed_ = renameOver(staging_, target_, problem);
  return committed_;
}

StagedTree::StagedTree(fs::path target, fs::path staging) : target_(std::move(target)), staging_(std::move(staging)) {}

std::unique_ptr<StagedTree> StagedTree::create(const fs::path& given, std::string& problem) {
  std::error_code error;
  // "disk/" names the folder "disk".
  const fs::path target = given.has_filename() ? given : given.parent_path();
  const bool exists = fs::exists(target, error);
  if (exists && !(fs::is_directory(target, error) && fs::is_empty(target, error))) {
    problem = target.string() + ": already there and not an empty folder (name a new one)";
    return nullptr;
  }
  const fs::path parent = fs::absolute(target, error).parent_path();
  const fs::path staging = parent / stagingName(target.filename().string());
  if (!fs::create_directory(staging, error)) {
    problem = error ? failure(parent, error) : parent.string() + ": cannot be written";
    return nullptr;
  }
  return std::unique_ptr<StagedTree>(new StagedTree(fs::absolute(target, error), staging));
}

StagedTree::~StagedTree() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

bool StagedTree::commit(std::string& problem) {
  committed_ = renameOver(staging_, target_, problem);
  return committed_;
}

}  // namespace larkspin::kit
