/*
 * Builds a replacement file beside its target and swaps it in with a rename, so the target is
 * never seen half written. The constructor creates an empty file and closes it; the caller writes
 * to path() and then calls commit. A non-empty path_ means this object still owns that file, and
 * the destructor removes it.
 */
#include "transform/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quiltwin {

// "a.jpg" gives ".", "/a.jpg" gives "/" and "/x/a.jpg" gives "/x".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

OutputFile::OutputFile(const std::string& target) : target_(target) {
  std::string name = folder_of(target) + "/.quiltwin-XXXXXX.jpg";
  // mkstemps replaces the X's in place, so it needs a writable, terminated buffer. Its 4 is the
  // length of ".jpg".
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = mkstemps(buffer.data(), 4);  // O_EXCL: never an existing file
  if (fd < 0) {
    error_ = "Cannot create a file in " + folder_of(target) + ": " + std::strerror(errno);
    return;
  }
  close(fd);
  path_ = buffer.data();
}

OutputFile::~OutputFile() {
  if (!path_.empty()) std::remove(path_.c_str());
}

namespace {

bool sync_path(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

mode_t new_file_mode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool OutputFile::commit() {
  if (path_.empty()) return false;
  struct stat st;
  const mode_t mode = stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : new_file_mode();
  // mkstemps creates the file with mode 0600, hence the chmod. Mode and data are synced before the
  // rename, so the target's name does not point to unsaved contents.
  if (chmod(path_.c_str(), mode) != 0 || !sync_path(path_, O_RDONLY)) {
    error_ = "Cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  if (std::rename(path_.c_str(), target_.c_str()) != 0) {
    error_ = "Cannot replace " + target_ + ": " + std::strerror(errno);
    return false;
  }
  // Gives up ownership, so the destructor removes nothing and a second commit returns false.
  path_.clear();
  sync_path(folder_of(target_), O_RDONLY | O_DIRECTORY);  // the rename itself
  return true;
}

}  // namespace quiltwin
