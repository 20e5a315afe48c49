// Output that appears complete or not at all, never in place of an input,
// never written through a symbolic link.
//
// Every output is first written into a staging folder: a fresh folder
// with a name of its own, ".NAME.partial-" and 16 hexadecimal digits, made
// exclusively (an existing name, a link included, is never used) and
// readable by its owner alone, beside or inside the target, so that the
// final move is a rename within one file system. The staging folder is
// locked while its run lives; a later run for the same target removes the
// staging folders of its name that no live run holds (those of a run that
// was killed). Until commit() the place is registered with
// StagingRegistry.h, so an interrupt removes it too; an object destroyed
// without a successful commit removes it, and a target folder it made.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace larkspin::kit {

class StagingFolder;

// Empty when `output` is none of `inputs`; else one line saying which
// input it is. Files are compared by identity (device and inode), so a
// second name or a link to an input is found; an output that does not
// exist yet is none of them.
[[nodiscard]] std::string sameFileProblem(const std::filesystem::path& output,
                                          std::span<const std::filesystem::path> inputs);

// The files directly in `folder`, as inputs for sameFileProblem; none
// when it is not a folder.
[[nodiscard]] std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder);

// Empty when the two outputs are different files; else one line. Paths
// that do not exist yet are compared as they would be made.
[[nodiscard]] std::string sameOutputProblem(const std::filesystem::path& first, const std::filesystem::path& second);

// A folder of files, merged into the target folder by commit(). The
// staging folder lies inside the target, so that a target that cannot be
// written is found before any work is done.
class StagedFolder {
 public:
  // Creates the target folder if it is missing (its parent must exist) and
  // a staging folder ".PURPOSE.partial-..." in it. Null, with one line in
  // `problem`, when either cannot be made.
  [[nodiscard]] static std::unique_ptr<StagedFolder> create(const std::filesystem::path& target,
                                                            const std::string& purpose, std::string& problem);
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write the files.
  [[nodiscard]] const std::filesystem::path& staging() const;

  // Removes the target's files whose names `stale` accepts (an earlier
  // run's output), then moves everything staged into the target: a file
  // in place of one of the same name, a folder into the target's folder of
  // that name (made when missing). False, with one line, when a place in
  // the target is a folder where a file goes, or anything but a folder
  // where a folder goes; what was moved before stays.
  [[nodiscard]] bool commit(const std::function<bool(const std::string& name)>& stale, std::string& problem);

 private:
  StagedFolder(std::filesystem::path target, std::unique_ptr<StagingFolder> staging, bool madeTarget);

  std::filesystem::path target_;
  std::unique_ptr<StagingFolder> staging_;
  bool madeTarget_ = false;
  bool committed_ = false;
};

// One file, written at staging() and renamed over the target by commit().
class StagedFile {
 public:
  // Null, with one line in `problem`, when the target is a folder, a
  // symbolic link or another special file, one of `inputs` (see
  // sameFileProblem), or its folder cannot be written.
  [[nodiscard]] static std::unique_ptr<StagedFile> create(const std::filesystem::path& target, std::string& problem,
                                                          std::span<const std::filesystem::path> inputs = {});
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // The file to write: inside the staging folder, under the target's name.
  [[nodiscard]] const std::filesystem::path& staging() const { return file_; }
  // False, with one line, when the target has become a folder or a link
  // meanwhile, or the rename fails.
  [[nodiscard]] bool commit(std::string& problem);

 private:
  StagedFile(std::filesystem::path target, std::unique_ptr<StagingFolder> staging);

  std::filesystem::path target_;
  std::unique_ptr<StagingFolder> staging_;
  std::filesystem::path file_;
};

// A whole new folder, built in a staging folder beside the target and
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

  [[nodiscard]] const std::filesystem::path& staging() const;
  // The folder gets the permissions a new folder gets (the umask's).
  [[nodiscard]] bool commit(std::string& problem);

 private:
  StagedTree(std::filesystem::path target, std::unique_ptr<StagingFolder> staging);

  std::filesystem::path target_;
  std::unique_ptr<StagingFolder> staging_;
};

}  // namespace larkspin::kit
