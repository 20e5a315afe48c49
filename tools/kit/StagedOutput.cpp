/*
 * Writes output into a StagingFolder and moves it to its target by rename on commit. The three
 * classes share one order of calls: create checks the target and makes the staging folder, the
 * caller writes under staging(), and commit moves the result. StagedFile and StagedTree rename one
 * entry and then release the staging folder, while StagedFolder merges entry by entry and leaves
 * the staging folder to its destructor.
 */
#include "StagedOutput.h"

#include "StagingFolder.h"

#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace larkspin::kit {

namespace fs = std::filesystem;

namespace {

[[nodiscard]] std::string failure(const fs::path& path, const std::error_code& error) {
  return path.string() + ": " + error.message();
}

// What keeps a file from being put at `target`: a folder, a link, a
// special file. Empty when nothing is there or a regular file is.
[[nodiscard]] std::string fileTargetProblem(const fs::path& target) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  // Tested before the error, because a missing path may set the error code as well.
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return failure(target, error);
  if (fs::is_symlink(status))
    return target.string() + ": a symbolic link; nothing is written through a link (name the file itself)";
  if (fs::is_directory(status)) return target.string() + ": a folder";
  if (!fs::is_regular_file(status)) return target.string() + ": not a regular file";
  return {};
}

// The folder a new folder would get: what the umask leaves of 0777.
void giveNewFolderPermissions(const fs::path& folder) {
  std::error_code ignored;
#ifdef _WIN32
  (void)folder;
#else
  // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
  // leaves 0755.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  fs::permissions(folder, static_cast<fs::perms>(0777 & ~mask), ignored);
#endif
}

// Moves the staged entries of `from` into `into`, folders merged.
[[nodiscard]] bool mergeInto(const fs::path& from, const fs::path& into, std::string& problem) {
  std::error_code error;
  // The entries are listed first, since the renames below take them out of the folder being
  // walked.
  std::vector<fs::directory_entry> staged;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) staged.push_back(*it);
  if (error) {
    problem = failure(from, error);
    return false;
  }
  for (const fs::directory_entry& entry : staged) {
    const fs::path target = into / entry.path().filename();
    // symlink_status does not follow a link, so a link at the target is not a folder: a staged
    // folder is refused there, and a staged file replaces the link itself.
    const fs::file_status there = fs::symlink_status(target, error);
    const bool folder = entry.is_directory(error);
    if (folder && fs::is_directory(there)) {
      if (!mergeInto(entry.path(), target, problem)) return false;
      continue;
    }
    if (fs::is_directory(there) || (folder && there.type() != fs::file_type::not_found)) {
      problem = target.string() + (folder ? ": not a folder" : ": a folder");
      return false;
    }
    fs::rename(entry.path(), target, error);
    if (error) {
      problem = failure(target, error);
      return false;
    }
  }
  return true;
}

}  // namespace

std::string sameFileProblem(const fs::path& output, std::span<const fs::path> inputs) {
  for (const fs::path& input : inputs) {
    std::error_code error;
    // equivalent yields false or an error when the output does not exist yet, and both count as
    // different.
    if (fs::equivalent(output, input, error) && !error)
      return output.string() + ": the same file as the input " + input.string() + " (name another output)";
  }
  return {};
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  return files;
}

std::string sameOutputProblem(const fs::path& first, const fs::path& second) {
  std::error_code error;
  bool same = fs::equivalent(first, second, error) && !error;
  if (!same) {
    std::error_code firstError;
    std::error_code secondError;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so out/a.png
    // and out/../out/a.png meet even before the file is made.
    const fs::path firstPlace = fs::weakly_canonical(fs::absolute(first, firstError), firstError);
    const fs::path secondPlace = fs::weakly_canonical(fs::absolute(second, secondError), secondError);
    same = !firstError && !secondError && firstPlace == secondPlace;
  }
  if (!same) return {};
  return first.string() + " and " + second.string() + " are the same file: name two outputs";
}

// --- StagedFolder --------------------------------------------------------------

StagedFolder::StagedFolder(fs::path target, std::unique_ptr<StagingFolder> staging, bool madeTarget)
    : target_(std::move(target)), staging_(std::move(staging)), madeTarget_(madeTarget) {}

std::unique_ptr<StagedFolder> StagedFolder::create(const fs::path& target, const std::string& purpose,
                                                   std::string& problem) {
  std::error_code error;
  // False without an error means the folder was already there; madeTarget keeps that apart, so
  // that only a folder made here is removed on failure.
  const bool madeTarget = fs::create_directory(target, error);
  if (error) {
    problem = failure(target, error);
    return nullptr;
  }
  if (!fs::is_directory(target, error)) {
    problem = target.string() + ": not a folder";
    return nullptr;
  }
  std::unique_ptr<StagingFolder> staging =
      StagingFolder::make(target, purpose, madeTarget ? target : fs::path(), problem);
  if (!staging) {
    if (madeTarget) fs::remove(target, error);
    return nullptr;
  }
  return std::unique_ptr<StagedFolder>(new StagedFolder(target, std::move(staging), madeTarget));
}

StagedFolder::~StagedFolder() {
  // The staging folder goes first because remove deletes only an empty folder. After a commit that
  // failed halfway, the files already moved keep the target in place.
  staging_.reset();
  std::error_code ignored;
  if (!committed_ && madeTarget_) fs::remove(target_, ignored);
}

const fs::path& StagedFolder::staging() const { return staging_->path(); }

bool StagedFolder::commit(const std::function<bool(const std::string& name)>& stale, std::string& problem) {
  std::error_code error;
  // Names are gathered before anything is removed, so the walk is not disturbed, and the staging
  // folder is left out whatever stale says.
  std::vector<fs::path> old;
  for (fs::directory_iterator it(target_, error), end; !error && it != end; it.increment(error)) {
    if (it->path() != staging_->path() && stale(it->path().filename().string())) old.push_back(it->path());
  }
  for (const fs::path& path : old) {
    if (!error) fs::remove(path, error);
  }
  if (error) {
    problem = failure(target_, error);
    return false;
  }
  if (!mergeInto(staging_->path(), target_, problem)) return false;
  committed_ = true;
  return true;
}

// --- StagedFile ----------------------------------------------------------------

StagedFile::StagedFile(fs::path target, std::unique_ptr<StagingFolder> staging)
    : target_(std::move(target)), staging_(std::move(staging)), file_(staging_->path() / target_.filename()) {}

std::unique_ptr<StagedFile> StagedFile::create(const fs::path& target, std::string& problem,
                                               std::span<const fs::path> inputs) {
  if (!target.has_filename()) {
    problem = target.string() + ": a folder";
    return nullptr;
  }
  problem = fileTargetProblem(target);
  if (problem.empty()) problem = sameFileProblem(target, inputs);
  if (!problem.empty()) return nullptr;
  // A bare name such as a.png has an empty parent, which stands for the current folder.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::unique_ptr<StagingFolder> staging = StagingFolder::make(folder, target.filename().string(), {}, problem);
  if (!staging) return nullptr;
  // file_ is built from target_ and staging_, so those two must stay declared before it in the
  // class.
  return std::unique_ptr<StagedFile>(new StagedFile(target, std::move(staging)));
}

StagedFile::~StagedFile() = default;

bool StagedFile::commit(std::string& problem) {
  problem = fileTargetProblem(target_);
  if (!problem.empty()) return false;
  std::error_code error;
  fs::rename(file_, target_, error);
  if (error) {
    problem = failure(target_, error);
    return false;
  }
  // With the file moved out, a plain remove is enough for the staging folder.
  fs::remove(staging_->path(), error);
  staging_->release();
  return true;
}

// --- StagedTree ----------------------------------------------------------------

StagedTree::StagedTree(fs::path target, std::unique_ptr<StagingFolder> staging)
    : target_(std::move(target)), staging_(std::move(staging)) {}

std::unique_ptr<StagedTree> StagedTree::create(const fs::path& given, std::string& problem) {
  std::error_code error;
  // "disk/" names the folder "disk".
  const fs::path target = fs::absolute(given.has_filename() ? given : given.parent_path(), error);
  const fs::file_status status = fs::symlink_status(target, error);
  // The status is that of the path itself, so a link to an empty folder is refused.
  const bool emptyFolder = fs::is_directory(status) && fs::is_empty(target, error);
  if (status.type() != fs::file_type::not_found && !emptyFolder) {
    problem = target.string() + ": already there and not an empty folder (name a new one)";
    return nullptr;
  }
  std::unique_ptr<StagingFolder> staging =
      StagingFolder::make(target.parent_path(), target.filename().string(), {}, problem);
  if (!staging) return nullptr;
  return std::unique_ptr<StagedTree>(new StagedTree(target, std::move(staging)));
}

StagedTree::~StagedTree() = default;

const fs::path& StagedTree::staging() const { return staging_->path(); }

bool StagedTree::commit(std::string& problem) {
  std::error_code error;
  // The staging folder itself becomes the target, so it is released only once the rename has
  // succeeded; on failure it is still the destructor's to clean up.
  fs::rename(staging_->path(), target_, error);
  if (error) {
    problem = failure(target_, error);
    return false;
  }
  staging_->release();
  // The tree still has the owner-only permissions of the staging folder, so they are widened last,
  // when it is complete and in place.
  giveNewFolderPermissions(target_);
  return true;
}

}  // namespace larkspin::kit
