/*
 * Gives an output three stages: the constructor reserves a temporary name by creating the file,
 * content arrives through write() or from other code using path(), and commit() renames it and
 * sets the flag that stops the destructor from deleting it. Errors name the target, not the
 * temporary file.
 */
#include "tools/render/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/render/errors.h"

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// New files get the usual permissions (0666 less the umask), not mkstemp's 0600.
mode_t newFileMode() {
  // The umask can be read only by setting it, so it is put back at once; 022 gives new files 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  struct stat st;
  if (stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw Failure(exitOutput, "cannot write " + target_ + ": it is a folder");
  // The same folder keeps the rename within one file system, where it replaces the target in one
  // step.
  std::string pattern = folderOf(target_) + "/." + nameOf(target_) + ".part-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw Failure(exitOutput, "cannot write " + target_ + ": " + std::strerror(errno));
  fchmod(fd, newFileMode());
  close(fd);
  temp_ = pattern;
}

PendingFile::~PendingFile() {
  if (!committed_) unlink(temp_.c_str());
}

void PendingFile::write(const std::string& bytes) {
  FILE* f = std::fopen(temp_.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may fail to reach the file only at the close, so its result counts too.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) throw Failure(exitOutput, "cannot write " + target_ + ": " + std::strerror(errno));
}

void PendingFile::commit() {
  if (std::rename(temp_.c_str(), target_.c_str()) != 0)
    throw Failure(exitOutput, "cannot write " + target_ + ": " + std::strerror(errno));
  committed_ = true;
}

PendingFile& PendingFiles::add(const std::string& target) {
  // Held by pointer, so a reference returned earlier stays valid when the vector grows.
  files_.push_back(std::make_unique<PendingFile>(target));
  return *files_.back();
}

void PendingFiles::commit() {
  for (auto& f : files_) f->commit();
}
