// Output files that appear only when everything worked: each is written to a
// temporary file next to its target and renamed onto it at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

class PendingFile {
 public:
  // Creates the temporary file; throws Failure(exitOutput) if the folder is not writable.
  explicit PendingFile(std::string target);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~PendingFile();

  const std::string& path() const { return temp_; }  // where to write
  const std::string& target() const { return target_; }
  // Writes the whole content at once.
  void write(const std::string& bytes);
  // Renames the temporary file onto the target; throws Failure(exitOutput).
  void commit();

 private:
  std::string target_, temp_;
  bool committed_ = false;
};

// A set of pending files committed together.
class PendingFiles {
 public:
  PendingFile& add(const std::string& target);
  void commit();

 private:
  std::vector<std::unique_ptr<PendingFile>> files_;
};
