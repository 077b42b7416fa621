// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/file_moves.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/files/safe_output.h"

namespace quiltwin {

namespace {

FileMove failed(Reason why) {
  FileMove m;
  m.reason = std::move(why);
  return m;
}

FileMove done(std::string path) {
  FileMove m;
  m.ok = true;
  m.path = std::move(path);
  return m;
}

// The file copied whole into a new file at target (never over a file
// there): written beside it, synced, given the name only if none has it.
FileMove copy_whole(const std::string& path, const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    Reason there = reason_of(ReasonCode::AlreadyExists);
    there.use = FileUse::Write;
    there.file = target;
    return failed(there);
  }
  Reason why;
  long long size = 0;
  FILE* in = open_input(path, &why, &size);
  if (!in) return failed(why);
  OutputFile out(target);
  FILE* f = out.ok() ? out.open_stream() : nullptr;
  if (!f) {
    static_cast<void>(std::fclose(in));
    return failed(out.ok() ? system_reason(errno, FileUse::Write, target) : out.error());
  }
  std::vector<char> chunk(1 << 20);
  bool ok = true;
  for (std::size_t n; ok && (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;)
    ok = std::fwrite(chunk.data(), 1, n, f) == n;
  ok = ok && !std::ferror(in);
  const int read_error = std::ferror(in) ? errno : 0;
  static_cast<void>(std::fclose(in));
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed)
    return failed(read_error ? system_reason(read_error, FileUse::Read, path)
                             : system_reason(errno, FileUse::Write, target));
  if (!out.commit_new()) return failed(out.error());
  return done(target);
}

}  // namespace

FileMove rename_file(const std::string& path, const std::string& new_name) {
  if (new_name.empty() || new_name == "." || new_name == ".." || new_name.find('/') != std::string::npos ||
      new_name.find('\0') != std::string::npos)
    return failed(reason_of(ReasonCode::BadName, {}, new_name));
  const std::string target = folder_of(path) + "/" + new_name;
  if (new_name == name_of(path)) return done(path);
  if (!place_new(path, target)) {
    Reason why = errno == EEXIST ? reason_of(ReasonCode::AlreadyExists) : system_reason(errno, FileUse::Write, "");
    why.use = FileUse::Write;
    why.file = target;
    return failed(why);
  }
  return done(target);
}

FileMove move_file_to(const std::string& path, const std::string& folder) {
  const std::string target = folder + "/" + name_of(path);
  if (place_new(path, target)) return done(target);
  if (errno == EEXIST) {
    Reason why = reason_of(ReasonCode::AlreadyExists);
    why.use = FileUse::Write;
    why.file = target;
    return failed(why);
  }
  if (errno != EXDEV) return failed(system_reason(errno, FileUse::Write, target));
  // Another disk: a whole copy first; the photo goes only when it is still
  // the file that was copied.
  const FileIdentity before = identity_at(path);
  FileMove copied = copy_whole(path, target);
  if (!copied) return copied;
  if (identity_at(path) != before) {
    Reason why = reason_of(ReasonCode::TargetChanged);
    why.file = path;
    copied.ok = false;
    copied.reason = why;  // both stay: the copy of what was read, and the photo as it is now
    return copied;
  }
  if (unlink(path.c_str()) != 0) {
    copied.ok = false;
    copied.reason = system_reason(errno, FileUse::Write, path);
  }
  return copied;
}

FileMove copy_file_to(const std::string& path, const std::string& folder) {
  return copy_whole(path, folder + "/" + name_of(path));
}

}  // namespace quiltwin
