#include "core/files/safe_output.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quiltwin {
namespace {

// The new files not yet committed, for the signal handler: the one piece of
// process-wide state here, since a signal ends the whole process. Slots are
// claimed without locks so that the handler may read them at any moment.
struct PendingSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 live
  char path[PATH_MAX];
};
constexpr int kSlots = 256;
PendingSlot g_pending[kSlots];

// More files at once than slots: only the signal handler misses the rest
// (-1). Each owner releases its own slot by index, so no thread ever reads
// a path another thread may be writing.
int claim_slot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (g_pending[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
      g_pending[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void release_slot(int& index) {
  if (index >= 0) g_pending[index].state.store(0);
  index = -1;
}

void remove_pending_and_die(int sig) {
  for (PendingSlot& slot : g_pending)
    if (slot.state.load() == 2) unlink(slot.path);
  static_cast<void>(std::signal(sig, SIG_DFL));
  static_cast<void>(raise(sig));
}

mode_t new_file_mode() {
  // umask() can only be read by setting it, which would race with other
  // threads creating files; the kernel also reports it here.
  mode_t mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "Umask:", 6) == 0) mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
    static_cast<void>(std::fclose(f));
  }
  return 0666 & ~mask;
}

std::string reason() { return error_text(errno); }

[[nodiscard]] bool sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

OutputFile::OutputFile(const std::string& target) : target_(target) {
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = realpath(target.c_str(), nullptr);
    if (!resolved) {
      // A loop of links is not a missing file.
      error_ = "Cannot write " + target + ": " +
               (errno == ELOOP ? "its symbolic links go round in a loop" : "it is a symbolic link to a missing file");
      return;
    }
    target_ = resolved;
    std::free(resolved);
  }
  if (stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      error_ = "Cannot write " + target + ": not a regular file";
      return;
    }
    // Replacing by rename needs only the folder's permission; never let it
    // overwrite what a plain open for writing would have refused.
    const int probe = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
      error_ = "Cannot write " + target + ": " + reason();
      return;
    }
    close(probe);
    // Root may open anything for writing: a file its owner may not write is
    // left alone whoever runs the program.
    if (!(st.st_mode & S_IWUSR)) {
      error_ = "Cannot write " + target + ": the file is read-only";
      return;
    }
    existed_ = true;
    expected_ = identity_at(target_);
  } else if (errno != ENOENT) {
    error_ = "Cannot write " + target + ": " + reason();
    return;
  }
  const std::string folder = folder_of(target_);
  std::string name = folder + "/.quiltwin-XXXXXX.jpg";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // The signals that remove pending files wait until this one is listed:
  // one arriving between its creation and its listing would leave it.
  sigset_t cleanup_signals, before;
  sigemptyset(&cleanup_signals);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&cleanup_signals, sig);
  pthread_sigmask(SIG_BLOCK, &cleanup_signals, &before);
  fd_ = mkostemps(buffer.data(), 4, O_CLOEXEC);  // O_EXCL: never an existing file
  const int made = errno;
  if (fd_ >= 0) slot_ = claim_slot(buffer.data());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd_ < 0) {
    errno = made;
    error_ = "Cannot create a new file in the folder " + folder + ": " + reason();
    return;
  }
  path_ = buffer.data();
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  close(fd_);
  if (!path_.empty()) {
    unlink(path_.c_str());
    release_slot(slot_);
  }
}

FILE* OutputFile::open_stream() {
  if (fd_ < 0) return nullptr;
  const int fd = dup(fd_);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

bool OutputFile::commit(bool sync, bool keep_date) {
  if (fd_ < 0 || path_.empty()) return false;
  if (identity_at(target_) != expected_) {
    error_ = target_ + " changed while its new file was being written (another program replaced or changed it): " +
             "it was left as it is, and nothing was replaced";
    return false;
  }
  struct stat st;
  const bool existed = stat(target_.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode)) {
    error_ = "Cannot write " + target_ + ": not a regular file";
    return false;
  }
  // By name, not by our descriptor: a step may have replaced the file that
  // stands under our name (an in-place operation on it).
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = "Cannot write " + target_ + ": " + reason();
    return false;
  }
  // Owner and group where we may set them (root may; others may at most
  // choose a group they are in); a refusal leaves ours.
  if (existed && fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  const mode_t mode = existed ? (st.st_mode & 07777) : new_file_mode();
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  const bool dated = !(existed && keep_date) || futimens(fd, times) == 0;
  const bool synced = dated && fchmod(fd, mode) == 0 && (!sync || fsync(fd) == 0);
  if (!synced) error_ = "Cannot write " + target_ + ": " + reason();
  close(fd);
  if (!synced) return false;
  if (std::rename(path_.c_str(), target_.c_str()) != 0) {
    error_ = "Cannot replace " + target_ + ": " + reason();
    return false;
  }
  release_slot(slot_);
  path_.clear();
  // The rename itself; it has happened either way, so the result stands.
  if (sync) static_cast<void>(sync_folder(folder_of(target_)));
  return true;
}

FILE* open_input(const std::string& path, std::string* why, long long* size) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = reason();
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) *why = "not a regular file";
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    if (why) *why = reason();
    close(fd);
    return nullptr;
  }
  if (size) *size = static_cast<long long>(st.st_size);
  return f;
}

std::string error_text(int errnum) {
  char text[256] = "";
  // The GNU form returns its text, which need not be the buffer.
  const char* said = strerror_r(errnum, text, sizeof text);
  return said && *said ? said : "error " + std::to_string(errnum);
}

namespace {

FileIdentity identity_from(const struct stat& st) {
  FileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = static_cast<long long>(st.st_size);
  id.mtime_sec = static_cast<long long>(st.st_mtim.tv_sec);
  id.mtime_nsec = static_cast<long long>(st.st_mtim.tv_nsec);
  return id;
}

}  // namespace

FileIdentity identity_at(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? identity_from(st) : FileIdentity{};
}

FileIdentity identity_of(FILE* file) {
  struct stat st;
  return file && fstat(fileno(file), &st) == 0 ? identity_from(st) : FileIdentity{};
}

bool names_file(const std::string& path, const FileIdentity& id) {
  struct stat st;
  return id.size >= 0 && stat(path.c_str(), &st) == 0 && st.st_dev == id.device && st.st_ino == id.inode;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat x, y;
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void install_output_cleanup() {
  struct sigaction sa {};
  sa.sa_handler = remove_pending_and_die;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

}  // namespace quiltwin
