// SPDX-License-Identifier: GPL-3.0-or-later
// The one way files are written and read: a new file replaces its target
// only when complete (written under a unique name beside the target, synced,
// renamed over it), and inputs are opened without blocking and only when
// they are regular files.
#pragma once

#include <cstdio>
#include <string>

#include "core/vocabulary/reason.h"

namespace quiltwin {

// What tells one file from another that took its name: device, inode,
// size and modification time.
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  long long size = -1, mtime_sec = 0, mtime_nsec = 0;
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtime_sec == o.mtime_sec &&
           mtime_nsec == o.mtime_nsec;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
class OutputFile {
 public:
  // Checks the target and creates the new file exclusively beside it. A
  // symbolic link is followed, so the file it names is replaced and the link
  // stays. Refused: a target that is not a regular file, a dangling link, a
  // target the process could not open for writing, a folder that allows no
  // new file. ok() tells whether it worked; error() says why not.
  explicit OutputFile(const std::string& target);
  ~OutputFile();  // removes the new file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  [[nodiscard]] bool ok() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  const Reason& error() const { return error_; }

  // A stream on the new file, owned by the caller; null on failure.
  FILE* open_stream();

  // The target must be this file when the new one replaces it: the file an
  // operation in place read. Without it, the target must be as it was when
  // this was made (or still missing).
  void expect(const FileIdentity& read) { expected_ = read; }

  // The permissions a target that did not exist gets (the usual ones for a
  // new file, from the umask, unless set): a private cache's files are the
  // user's alone.
  void set_new_mode(unsigned mode) { new_mode_ = static_cast<int>(mode & 07777); }

  // Syncs the new file (unless sync is false: a file that is itself
  // committed later) and moves it over the target, with the target's
  // permissions, owner and group when it existed (owner and group as far as
  // the process may set them), else the usual ones for a new file; with
  // keep_date, also the target's access and modification times. Refused,
  // with nothing replaced, when the target is no longer the file expected
  // (another program replaced or changed it meanwhile).
  [[nodiscard]] bool commit(bool sync = true, bool keep_date = false);
  // The same for a target that must not exist: refused (AlreadyExists)
  // when a file stands there by then, never replacing it.
  [[nodiscard]] bool commit_new(bool sync = true);

 private:
  [[nodiscard]] bool finish(bool sync, bool keep_date, bool replace);

  std::string target_;  // links resolved
  std::string path_;
  Reason error_;
  int fd_ = -1;
  int slot_ = -1;  // in the signal handler's table
  bool existed_ = false;
  FileIdentity expected_;  // what the target must be at the commit; size -1: no file
  int new_mode_ = -1;      // -1: from the umask
};

// Gives the file at from the name to, unless a file has it: false (errno
// EEXIST) then, and the file keeps its name.
[[nodiscard]] bool place_new(const std::string& from, const std::string& to);

// Opens a file for reading without blocking on it (a FIFO or a device would
// block forever), refusing anything but a regular file. On failure returns
// null and sets why (not found, not a regular file, ...) when given, naming
// the file unless use is None (the caller names it).
// size, when given, receives the file's length.
[[nodiscard]] FILE* open_input(const std::string& path, Reason* why, long long* size = nullptr,
                               FileUse use = FileUse::Read);

// The identity of an open file, or of the file a path names now; size -1
// when there is none.
[[nodiscard]] FileIdentity identity_of(FILE* file);
[[nodiscard]] FileIdentity identity_at(const std::string& path);
// Whether path names the file (its device and inode) now.
[[nodiscard]] bool names_file(const std::string& path, const FileIdentity& id);
// Whether the two paths name one file now.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

// The folder part of a path ("." when there is none).
std::string folder_of(const std::string& path);
// The name part of a path: what follows its last slash (all of it when
// there is none).
[[nodiscard]] std::string name_of(const std::string& path);

// Removes, on SIGTERM, SIGINT and SIGHUP, every new file not yet committed,
// then ends the process as the signal would. The signals are received by
// one thread of their own, so this must come before any other thread
// starts: first thing in main(). A write past the file-size limit, or to a
// closed pipe, fails as a write error instead of killing the process.
void install_output_cleanup();

// New files are named for this machine, its boot and this process, so
// that a later run can tell those of runs that were killed (kill -9 leaves
// them). Removes those in folder whose process is gone; the number removed.
int remove_stale_temporaries(const std::string& folder);

// The next SIGINT calls first (on the signals' thread) instead of ending
// the process; the one after ends it as before. Null forgets it.
void on_first_interrupt(void (*first)());

}  // namespace quiltwin
