// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "core/files/safe_output.h"
#include "core/vocabulary/operation.h"

namespace quiltwin::cli {
namespace {

// Raised by the first Ctrl+C of a run, on the signals' thread; the second
// ends the process, removing the new files, as any ending signal does.
std::atomic<bool> interrupted{false};

// Only raises the flag. The workers of run_batch look at it before they take an item, so no file
// is cut off halfway, and it is read once more when the exit status is chosen.
void interrupt() { interrupted.store(true); }

// Ties the handler to one run_batch call, however that call ends. The flag is lowered before the
// handler is registered: an interrupt of an earlier run cannot stop this one, and one that arrives
// right after registering is not wiped out.
class InterruptScope {
 public:
  InterruptScope() {
    interrupted.store(false);
    on_first_interrupt(interrupt);
  }
  ~InterruptScope() { on_first_interrupt(nullptr); }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
};

std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The terminal's width in columns, 80 when it does not say.
std::size_t terminal_columns() {
  winsize w{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 ? w.ws_col : 80;
}

// Called by several workers at once, so started, finished and end hold the mutex for all they
// write. bar() does not lock: it must be called with the mutex held, since a std::mutex cannot be
// locked twice by one thread.
class Progress {
 public:
  Progress(std::size_t total, bool terminal, const char* done, std::ostream& err)
      : total_(total), terminal_(terminal), done_(done), err_(err) {}

  void started(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = name;
    if (terminal_) bar();
  }

  void finished(const BatchItem& item, const BatchResult& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Failed, refused and repeated items count too, so the count reaches the total unless the run
    // is interrupted.
    ++count_;
    if (terminal_) {
      bar();
      return;
    }
    err_ << shown_name(item.source) << ": ";
    switch (r.kind) {
      case BatchResult::Written:
        err_ << done_;
        if (!r.message.empty()) err_ << "; " << r.message;
        break;
      case BatchResult::Unchanged:
      case BatchResult::Duplicate:
        err_ << r.message;
        break;
      default:
        err_ << "failed: " << r.message;
    }
    err_ << "\n";
  }

  void end() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (terminal_) err_ << "\r\033[K";
  }

 private:
  // The carriage return and the erase code clear the old line, so a short name leaves no tail of a
  // longer one. No newline follows, hence the flush.
  void bar() { err_ << "\r\033[K" << progress_line(count_, total_, current_, terminal_columns()) << std::flush; }

  std::mutex mutex_;
  std::size_t total_, count_ = 0;
  bool terminal_;
  const char* done_;
  std::ostream& err_;
  std::string current_;
};

}  // namespace

std::vector<BatchItem> batch_items(const std::vector<std::string>& sources, const std::string& out_dir) {
  std::vector<BatchItem> items;
  std::string dir_error;
  if (!out_dir.empty()) {
    std::error_code made, looked;
    std::filesystem::create_directories(out_dir, made);
    // What decides is whether the folder is there afterwards. The error of making it is preferred
    // in the message, as it is nearer the cause.
    if (!std::filesystem::is_directory(out_dir, looked))
      dir_error = "cannot make the folder " + out_dir + ": " + (made ? made : looked).message();
  }
  // Each file as it is on the disk, by device and inode: the index of its
  // first naming.
  std::map<std::pair<unsigned long long, unsigned long long>, std::size_t> files;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    struct stat st;
    // emplace keeps an index already present, so the first naming wins. A source that stat cannot
    // find gets no entry and is never called a duplicate.
    if (stat(sources[i].c_str(), &st) == 0) files.emplace(std::pair{st.st_dev, st.st_ino}, i);
  }
  auto naming_of = [&files](const std::string& path) -> std::optional<std::size_t> {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    const auto at = files.find({st.st_dev, st.st_ino});
    return at == files.end() ? std::nullopt : std::optional<std::size_t>(at->second);
  };
  std::map<std::string, std::string> taken;  // output name -> the source it is for
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string& source = sources[i];
    BatchItem item;
    item.source = source;
    item.target = source;
    const std::optional<std::size_t> first = naming_of(source);
    // For a.jpg, b.jpg, ./a.jpg the third item finds index 0, not 2, and becomes a duplicate of
    // a.jpg.
    if (first && *first != i) {
      item.duplicate_of = sources[*first];
    } else if (!out_dir.empty()) {
      item.target = (std::filesystem::path(out_dir) / file_name(source)).string();
      const std::optional<std::size_t> replaced = naming_of(item.target);
      if (!dir_error.empty()) {
        item.refusal = dir_error;
      } else if (replaced && *replaced == i) {
        item.refusal = "its output would replace it (" + item.target + "); --in-place does that";
      } else if (replaced) {
        item.refusal = "its output " + item.target + " would replace " + sources[*replaced] + ", a file of this run";
      } else {
        // All outputs share one folder, so the file name alone tells a clash: x/a.jpg takes a.jpg
        // and y/a.jpg is then refused. Items refused above claim no name.
        auto [at, fresh] = taken.emplace(file_name(source), source);
        if (!fresh) item.refusal = "its output " + item.target + " is already that of " + at->second;
      }
    }
    items.push_back(item);
  }
  return items;
}

std::string shown_name(const std::string& name) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up pass through unchanged instead of comparing as negative;
  // byte 0x1B becomes \x1b.
  for (unsigned char c : name) {
    if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string progress_line(std::size_t count, std::size_t total, const std::string& current, std::size_t columns) {
  const std::size_t width = columns >= 60 ? 30 : columns >= 30 ? 10 : 0;
  // 3 of 8 at width 30 fills 90 / 8 = 11 cells. A total of zero shows a full bar instead of
  // dividing by zero.
  const std::size_t filled = total ? std::min(count, total) * width / total : width;
  std::string line;
  if (width) line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] ";
  line += std::to_string(count) + "/" + std::to_string(total) + "  " + shown_name(current);
  if (columns == 0) return line;
  // Bytes are counted, not characters, so a line with multi-byte names may end early but not run
  // over. At 80 columns at most 79 bytes remain.
  if (line.size() >= columns) {
    std::size_t cut = columns - 1;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    line.resize(cut);
  }
  return line;
}

int run_batch(const std::vector<BatchItem>& items, const BatchStep& step, unsigned jobs, const char* done,
              bool terminal, std::ostream& err) {
  InterruptScope scope;
  std::vector<BatchResult> results(items.size());
  Progress progress(items.size(), terminal, done, err);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      // Tested before an index is taken: an item once taken is finished, and the others keep
      // NotStarted, the value results began with.
      if (interrupted.load()) return;
      // Hands each index to one thread only, which is why results needs no lock: no two threads
      // write the same element.
      const std::size_t i = next.fetch_add(1);
      if (i >= items.size()) return;
      progress.started(file_name(items[i].source));
      if (!items[i].duplicate_of.empty()) {
        results[i] = {BatchResult::Duplicate, "the same file as " + items[i].duplicate_of + ": done once"};
      } else if (!items[i].refusal.empty()) {
        results[i] = {BatchResult::Failed, items[i].refusal};
      } else {
        try {
          results[i] = step(items[i]);
        } catch (const std::exception& e) {  // out of memory, most likely: this file only
          results[i] = {BatchResult::Failed, e.what()};
        }
      }
      progress.finished(items[i], results[i]);
    }
  };
  // An empty list still gets one thread, which returns at once; otherwise there are never more
  // threads than items.
  run_on_threads(std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(items.size()))), work);
  progress.end();

  std::size_t written = 0, unchanged = 0, failed = 0, not_started = 0, twice = 0;
  for (const BatchResult& r : results) {
    written += r.kind == BatchResult::Written;
    unchanged += r.kind == BatchResult::Unchanged;
    failed += r.kind == BatchResult::Failed;
    not_started += r.kind == BatchResult::NotStarted;
    twice += r.kind == BatchResult::Duplicate;
  }
  err << "quiltwin-cli: " << items.size() << (items.size() == 1 ? " file: " : " files: ") << written << " " << done;
  if (unchanged) {
    // The summary borrows the first such message for the whole count, as in "3 already upright",
    // so a step should give all its unchanged items the same words.
    const auto first = std::find_if(results.begin(), results.end(),
                                    [](const BatchResult& r) { return r.kind == BatchResult::Unchanged; });
    err << ", " << unchanged << " " << first->message;
  }
  if (twice) err << ", " << twice << " named again (done once)";
  if (failed) err << ", " << failed << " failed";
  if (not_started) err << ", " << not_started << " not started (interrupted)";
  err << "\n";
  for (std::size_t i = 0; i < items.size(); ++i)
    if (results[i].kind == BatchResult::Failed ||
        (results[i].kind == BatchResult::Written && !results[i].message.empty()))
      err << "  " << shown_name(items[i].source) << ": " << results[i].message << "\n";
  // An interrupt outranks failures, even when it came after the last item had been taken.
  if (not_started || interrupted.load()) return 130;
  return failed ? 1 : 0;
}

}  // namespace quiltwin::cli
