// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>
#include "core/messages/reasons.h"

namespace quiltwin::cli {

// Lets an operation that works on named files use standard input and output, through files in one
// folder made when first needed. input() copies the stream in once and then keeps returning the
// same path. output() only picks a path: the operation creates the file, wrote() tests for it and
// deliver() copies it out. The destructor removes both files before the folder, since rmdir fails
// on one that isn't empty.
StandardStreams::~StandardStreams() {
  input_.reset();
  if (!output_.empty()) unlink(output_.c_str());
  if (!folder_.empty()) rmdir(folder_.c_str());
}

bool StandardStreams::make_folder(std::string* why) {
  if (!folder_.empty()) return true;
  const char* tmp = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): before any thread
  // An unset or relative TMPDIR gives /tmp. mkdtemp fills in the X's in place, so it needs a
  // writable, terminated copy of the name.
  std::string name = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quiltwin-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {  // the user's alone
    *why = "cannot make a folder for standard input or output: " + error_text(errno);
    return false;
  }
  folder_ = buffer.data();
  return true;
}

std::string StandardStreams::input(std::string* why) {
  if (input_) return input_->path();
  if (!make_folder(why)) return "";
  input_.emplace(folder_ + "/standard-input.jpg");
  FILE* f = input_->ok() ? input_->open_stream() : nullptr;
  if (!f) {
    *why = "cannot keep standard input: " + describe(input_->error());
    input_.reset();
    return "";
  }
  std::vector<char> chunk(1 << 16);
  bool ok = true;
  // A read of 0 bytes is the end of the input; after an interrupted read, continue evaluates the
  // condition again and so reads again.
  for (ssize_t n; ok && (n = read(STDIN_FILENO, chunk.data(), chunk.size())) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      *why = "cannot read standard input: " + error_text(errno);
      ok = false;
    } else if (std::fwrite(chunk.data(), 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n)) {
      *why = "cannot keep standard input: " + error_text(errno);
      ok = false;
    }
  }
  // fclose writes out what is still buffered, so a full disk may show only here. An earlier
  // failure keeps its own reason.
  if (std::fclose(f) != 0 && ok) {
    *why = "cannot keep standard input: " + error_text(errno);
    ok = false;
  }
  if (!ok) {
    // With input_ empty, a later call can't return the path of a partial copy.
    input_.reset();
    return "";
  }
  return input_->path();
}

std::string StandardStreams::output(std::string* why) {
  if (output_.empty() && make_folder(why)) output_ = folder_ + "/standard-output.jpg";
  return output_;
}

bool StandardStreams::wrote() const {
  struct stat st;
  return !output_.empty() && stat(output_.c_str(), &st) == 0;
}

bool StandardStreams::deliver(std::ostream& out, std::string* why) {
  const int fd = open(output_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = "nothing was written to standard output";
    return false;
  }
  unlink(output_.c_str());  // held open: nothing of it outlasts the run
  // From here wrote() is false and the destructor has no file to unlink.
  output_.clear();
  std::vector<char> chunk(1 << 16);
  bool ok = true;
  for (ssize_t n; ok && (n = read(fd, chunk.data(), chunk.size())) > 0;)
    ok = static_cast<bool>(out.write(chunk.data(), n));
  close(fd);
  ok = ok && static_cast<bool>(out.flush());
  if (!ok) *why = "cannot write standard output";
  return ok;
}

std::string StandardStreams::named(std::string text) const {
  auto replace = [&text](const std::string& path, const char* name) {
    if (path.empty()) return;
    for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), name);
  };
  if (input_) replace(input_->path(), "standard input");
  // The longer phrase goes first, as replacing the path alone would break it up. Both are built
  // from folder_ because deliver() clears output_.
  replace(folder_ + "/standard-output.jpg was left as it was", "nothing was written to standard output");
  replace(folder_ + "/standard-output.jpg", "standard output");
  return text;
}

}  // namespace quiltwin::cli
