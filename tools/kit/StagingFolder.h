// The staging folder every output of the kit is written into first (see
// StagedOutput.h): a fresh folder ".NAME.partial-" and 16 hexadecimal
// digits, made exclusively and readable by its owner alone, locked while
// it lives and registered so that an interrupt removes it.
#pragma once

#include "StagingRegistry.h"

#include <filesystem>
#include <memory>
#include <string>

namespace larkspin::kit {

class StagingFolder {
 public:
  // Removes the staging folders for `name` in `folder` that no live run
  // holds, then makes a fresh one. `madeTarget` (empty for none) is a
  // folder the caller made for the output, which an interrupt removes too
  // when it is empty. Null, with one line, when no folder can be made.
  [[nodiscard]] static std::unique_ptr<StagingFolder> make(const std::filesystem::path& folder,
                                                           const std::string& name,
                                                           const std::filesystem::path& madeTarget,
                                                           std::string& problem);
  // Removes the folder and everything in it, unless released.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // The folder was moved into place or emptied and removed: there is
  // nothing left to remove, on an interrupt or later.
  void release();

  // Whether a folder entry is named like a staging folder for `name`.
  [[nodiscard]] static bool isStagingName(const std::string& entry, const std::string& name);

  // The hold on the folder that tells other runs it is live.
  struct Lock;

 private:
  StagingFolder(std::filesystem::path path, std::unique_ptr<Lock> lock, std::unique_ptr<LiveStaging> live);

  std::filesystem::path path_;
  std::unique_ptr<Lock> lock_;
  std::unique_ptr<LiveStaging> live_;
  bool released_ = false;
};

}  // namespace larkspin::kit
