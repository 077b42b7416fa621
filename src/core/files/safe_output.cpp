// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/safe_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace quiltwin {
namespace {

// The new files not yet committed, for the thread that handles the ending
// signals: the one piece of process-wide state here, since a signal ends
// the whole process. Making a new file and listing it, and the clean-up,
// hold the lock, so that no signal comes between them.
struct PendingSlot {
  bool live = false;
  std::string path;
};
std::mutex g_pending_lock;
// Never destroyed: a signal may come while the process exits.
std::vector<PendingSlot>& g_pending = *new std::vector<PendingSlot>;  // guarded by g_pending_lock
// What the first SIGINT does instead of ending the process (a batch stops
// starting files); null: it ends it like the others.
std::atomic<void (*)()> g_first_interrupt{nullptr};

// Called with g_pending_lock held.
int claim_slot(const std::string& path) {
  for (std::size_t i = 0; i < g_pending.size(); ++i)
    if (!g_pending[i].live) {
      g_pending[i] = {true, path};
      return static_cast<int>(i);
    }
  g_pending.push_back({true, path});
  return static_cast<int>(g_pending.size() - 1);
}

void release_slot(int& index) {
  if (index >= 0) {
    std::lock_guard<std::mutex> lock(g_pending_lock);
    g_pending[static_cast<std::size_t>(index)].live = false;
  }
  index = -1;
}

const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

// The one thread that receives the ending signals (every other thread has
// them blocked): it removes the new files and ends the process as the
// signal would.
void handle_ending_signals() {
  const sigset_t set = ending_signals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (sig == SIGINT)
      if (void (*first)() = g_first_interrupt.exchange(nullptr)) {
        first();
        continue;
      }
    g_pending_lock.lock();  // held to the end: no new file is made after this
    for (const PendingSlot& slot : g_pending)
      if (slot.live) unlink(slot.path.c_str());
    static_cast<void>(std::signal(sig, SIG_DFL));
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    static_cast<void>(raise(sig));
    _exit(128 + sig);  // not reached
  }
}

// The first eight hex digits of a file's text (an id), "0" when unreadable.
std::string id_from(const char* path) {
  std::string id;
  if (FILE* f = std::fopen(path, "r")) {
    for (int c; id.size() < 8 && (c = std::fgetc(f)) != EOF;)
      if (std::isxdigit(c)) id += static_cast<char>(std::tolower(c));
    static_cast<void>(std::fclose(f));
  }
  return id.size() == 8 ? id : "0";
}

// When a process started (clock ticks since boot), -1 when it is gone.
long long start_of(long long pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[1024] = {};
  const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  static_cast<void>(std::fclose(f));
  line[n] = '\0';
  // After the name in brackets (which may hold spaces), the start time is
  // the 20th field.
  const char* p = std::strrchr(line, ')');
  if (!p) return -1;
  for (int field = 0; field < 20 && *p; ++field) {
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  return *p ? std::atoll(p) : -1;
}

// This machine and boot, and this process and when it started: what makes
// a new file's name tell a later run whose it is.
struct Whose {
  std::string machine, boot;
  long long pid = 0, start = 0;
};

const Whose& this_process() {
  static const Whose whose = [] {
    Whose w;
    w.machine = id_from("/etc/machine-id");
    w.boot = id_from("/proc/sys/kernel/random/boot_id");
    w.pid = getpid();
    w.start = start_of(w.pid);
    return w;
  }();
  return whose;
}

// ".quiltwin-<machine>-<boot>-<pid>-<start>-": then six random characters
// and ".jpg".
std::string temporary_prefix() {
  const Whose& w = this_process();
  return ".quiltwin-" + w.machine + "-" + w.boot + "-" + std::to_string(w.pid) + "-" + std::to_string(w.start) + "-";
}

// Whose a new file's name says it is; false for any other name.
[[nodiscard]] bool parse_temporary(const std::string& name, Whose* w) {
  static const char head[] = ".quiltwin-";
  if (name.rfind(head, 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".jpg") != 0) return false;
  std::vector<std::string> parts;
  std::size_t from = sizeof head - 1;
  for (std::size_t dash; (dash = name.find('-', from)) != std::string::npos; from = dash + 1)
    parts.push_back(name.substr(from, dash - from));
  parts.push_back(name.substr(from));
  auto digits = [](const std::string& t) {
    return !t.empty() && t.size() < 19 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (parts.size() != 5 || !digits(parts[2]) || !digits(parts[3]) || parts[4].size() != 10) return false;
  w->machine = parts[0];
  w->boot = parts[1];
  w->pid = std::atoll(parts[2].c_str());
  w->start = std::atoll(parts[3].c_str());
  return true;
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

Reason writing(ReasonCode code, const std::string& file) {
  Reason r = reason_of(code);
  r.use = FileUse::Write;
  r.file = file;
  return r;
}

}  // namespace

bool place_new(const std::string& from, const std::string& to) {
  // One step, on file systems that have it; else a second name that fails
  // on an existing file, then the first name goes.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  static_cast<void>(unlink(from.c_str()));
  return true;
}

namespace {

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

std::string name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

OutputFile::OutputFile(const std::string& target) : target_(target) {
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = realpath(target.c_str(), nullptr);
    if (!resolved) {
      // A loop of links is not a missing file.
      error_ = writing(errno == ELOOP ? ReasonCode::LinkLoop : ReasonCode::DanglingLink, target);
      return;
    }
    target_ = resolved;
    std::free(resolved);
  }
  if (stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      error_ = writing(ReasonCode::NotRegularFile, target);
      return;
    }
    // Replacing by rename needs only the folder's permission; never let it
    // overwrite what a plain open for writing would have refused.
    const int probe = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
      error_ = system_reason(errno, FileUse::Write, target);
      return;
    }
    close(probe);
    // Root may open anything for writing: a file its owner may not write is
    // left alone whoever runs the program.
    if (!(st.st_mode & S_IWUSR)) {
      error_ = writing(ReasonCode::ReadOnly, target);
      return;
    }
    existed_ = true;
    expected_ = identity_at(target_);
  } else if (errno != ENOENT) {
    error_ = system_reason(errno, FileUse::Write, target);
    return;
  }
  const std::string folder = folder_of(target_);
  std::string name = folder + "/" + temporary_prefix() + "XXXXXX.jpg";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  {
    // Made and listed together: the clean-up on a signal sees it or it
    // does not exist yet.
    std::lock_guard<std::mutex> lock(g_pending_lock);
    fd_ = mkostemps(buffer.data(), 4, O_CLOEXEC);  // O_EXCL: never an existing file
    const int made = errno;
    if (fd_ >= 0) slot_ = claim_slot(buffer.data());
    errno = made;
  }
  if (fd_ < 0) {
    error_ = system_reason(errno, FileUse::CreateIn, folder);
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

bool OutputFile::commit(bool sync, bool keep_date) { return finish(sync, keep_date, true); }

bool OutputFile::commit_new(bool sync) { return finish(sync, false, false); }

bool OutputFile::finish(bool sync, bool keep_date, bool replace) {
  if (fd_ < 0 || path_.empty()) return false;
  if (identity_at(target_) != expected_) {
    error_ = reason_of(ReasonCode::TargetChanged);
    error_.file = target_;
    return false;
  }
  struct stat st;
  const bool existed = stat(target_.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode)) {
    error_ = writing(ReasonCode::NotRegularFile, target_);
    return false;
  }
  // By name, not by our descriptor: a step may have replaced the file that
  // stands under our name (an in-place operation on it).
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = system_reason(errno, FileUse::Write, target_);
    return false;
  }
  // Owner and group where we may set them (root may; others may at most
  // choose a group they are in); a refusal leaves ours.
  if (existed && fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  const mode_t mode = existed          ? (st.st_mode & 07777)
                      : new_mode_ >= 0 ? static_cast<mode_t>(new_mode_)
                                       : new_file_mode();
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  const bool dated = !(existed && keep_date) || futimens(fd, times) == 0;
  const bool synced = dated && fchmod(fd, mode) == 0 && (!sync || fsync(fd) == 0);
  if (!synced) error_ = system_reason(errno, FileUse::Write, target_);
  close(fd);
  if (!synced) return false;
  if (replace ? std::rename(path_.c_str(), target_.c_str()) != 0 : !place_new(path_, target_)) {
    error_ =
        errno == EEXIST ? writing(ReasonCode::AlreadyExists, target_) : system_reason(errno, FileUse::Replace, target_);
    return false;
  }
  release_slot(slot_);
  path_.clear();
  // The rename itself; it has happened either way, so the result stands.
  if (sync) static_cast<void>(sync_folder(folder_of(target_)));
  return true;
}

FILE* open_input(const std::string& path, Reason* why, long long* size, FileUse use) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = system_reason(errno, use, use == FileUse::None ? "" : path);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) {
      *why = reason_of(S_ISDIR(st.st_mode) ? ReasonCode::IsFolder : ReasonCode::NotRegularFile);
      why->use = use;
      if (use != FileUse::None) why->file = path;
    }
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    if (why) *why = system_reason(errno, use, use == FileUse::None ? "" : path);
    close(fd);
    return nullptr;
  }
  if (size) *size = static_cast<long long>(st.st_size);
  return f;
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
  // Blocked here, and so in every thread started after this; received by
  // one thread of its own.
  const sigset_t set = ending_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(handle_ending_signals).detach();
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  // A report to a closed pipe (a pager quit early, a dropped session) fails
  // as a write error instead of ending the run.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

void on_first_interrupt(void (*first)()) { g_first_interrupt.store(first); }

int remove_stale_temporaries(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return 0;
  const Whose& me = this_process();
  std::vector<std::string> stale;
  while (const dirent* e = readdir(d)) {  // NOLINT(concurrency-mt-unsafe): one stream per call
    Whose w;
    if (!parse_temporary(e->d_name, &w) || w.machine != me.machine || me.machine == "0") continue;
    // Of an earlier boot, every process is gone; of this one, the process
    // with that number must be the one that started then.
    if (w.boot == me.boot && start_of(w.pid) == w.start) continue;
    stale.push_back(folder + "/" + e->d_name);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& path : stale) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace quiltwin
