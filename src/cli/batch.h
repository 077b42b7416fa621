// SPDX-License-Identifier: GPL-3.0-or-later
// Many files through one operation: each file through the all-or-nothing
// path on its own, several at a time, with progress and a summary.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quiltwin::cli {

struct BatchItem {
  std::string source;
  std::string target;        // the source itself when in place
  std::string refusal;       // refused before it starts (a clash of names, say)
  std::string duplicate_of;  // the source named before that is the same file: done once, there
};

struct [[nodiscard]] BatchResult {
  enum Kind { Written, Unchanged, Failed, NotStarted, Duplicate } kind = NotStarted;
  std::string message;  // why it failed, what was left unchanged, or what a file written should tell
};

using BatchStep = std::function<BatchResult(const BatchItem&)>;

// Items for sources: in place, or DIR/<file name> (created when missing).
// Files are known by what they are (device and inode), not by their names:
// a file named again (another spelling, a link) is done once, at its first
// naming. An output that would replace any source of the run, or another
// source's output, is refused; DIR that cannot be made refuses them all.
std::vector<BatchItem> batch_items(const std::vector<std::string>& sources, const std::string& out_dir);

// Runs step for every item on jobs threads, at most one file per thread at
// a time. On a terminal a progress bar (the count and the current file),
// else one line per file; then a summary. Ctrl+C stops starting new files;
// those running finish, so every file is old or complete, and a second
// Ctrl+C stops at once, still leaving each file old or complete. done names
// what a written file became ("turned"). Returns the exit status: 0 every
// file written or already as asked, 1 some failed, 130 interrupted.
[[nodiscard]] int run_batch(const std::vector<BatchItem>& items, const BatchStep& step, unsigned jobs, const char* done,
                            bool terminal, std::ostream& err);

// A name as one line shows it: control characters (a newline in a file
// name) written as escapes.
[[nodiscard]] std::string shown_name(const std::string& name);

// The progress bar's line for a terminal of columns: never as wide, so it
// cannot wrap and leave its first part standing under the next.
[[nodiscard]] std::string progress_line(std::size_t count, std::size_t total, const std::string& current,
                                        std::size_t columns);

}  // namespace quiltwin::cli
