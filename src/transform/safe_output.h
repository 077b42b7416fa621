// Files that replace a target only when complete: written under a new,
// uniquely named name in the target's folder and renamed over the target.
#pragma once

#include <string>

namespace quiltwin {

class OutputFile {
 public:
  // Creates the new file exclusively next to target. ok() tells whether
  // that worked; error() says why not.
  explicit OutputFile(const std::string& target);
  ~OutputFile();  // removes the file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  // Flushes the file to disk and moves it over the target, with the target's
  // permissions if it existed (else the usual ones for a new file).
  bool commit();

 private:
  std::string target_;
  std::string path_;
  std::string error_;
};

// The folder part of a path ("." when there is none).
std::string folder_of(const std::string& path);

}  // namespace quiltwin
