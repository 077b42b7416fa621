// SPDX-License-Identifier: GPL-3.0-or-later
// The words every part of the core shares: how an output is coded, which
// markers it copies, where a pasted image goes, how a plane is turned, what
// one operation may use, and what it gives back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/vocabulary/reason.h"

namespace quiltwin {

enum CodingMethod { CODING_STANDARD = 0, CODING_OPTIMIZED = 1, CODING_ARITHMETIC = 2 };

enum CopyOption { COPY_NONE = 0, COPY_COMMENTS = 1, COPY_ALL = 2 };

enum RegionCode { REGION_UNSET = 0, REGION_FROM_START = 1, REGION_FROM_END = 2 };

// Where a pasted image goes: each offset counts from the start (left, top)
// or the end (right, bottom) edge.
struct DropPosition {
  RegionCode x_code = REGION_FROM_START;
  int x = 0;
  RegionCode y_code = REGION_FROM_START;
  int y = 0;
};

// Half of physical memory: a run's default budget, and so the default
// limit of one operation.
std::uint64_t default_memory_limit();

// The memory a run may hold at once, shared by the work it does at the
// same time: work starts once its expected need fits beside what runs, or
// when nothing else runs (its own limit then decides whether it can).
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes) : bytes_(bytes) {}
  [[nodiscard]] std::uint64_t bytes() const { return bytes_; }
  // Blocks until need fits; then holds it until release(need).
  void reserve(std::uint64_t need);
  void release(std::uint64_t need);

 private:
  const std::uint64_t bytes_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t held_ = 0;
  int running_ = 0;
};

// Drop images read once for a whole run (a batch stamping many photos),
// shared by its operations, which may run at once (transform/drop_blocks.h).
class DropCache;

// The cores this process may run on (fewer than the machine's under an
// affinity mask or a container's limit); at least 1.
unsigned usable_cores();

// Runs work on count threads at once (fewer when the system gives fewer, on
// this thread when it gives none) and returns when every one has ended.
void run_on_threads(unsigned count, const std::function<void()>& work);

// Declared images that need more than this much memory from a file smaller
// than a thousandth of it are refused as likely decompression bombs, unless
// the caller allows large images.
constexpr std::uint64_t kBombThreshold = std::uint64_t(1) << 30;

// What one operation may use, and what it does with a damaged source.
struct TransformControl {
  std::uint64_t memory_limit = default_memory_limit();  // all the arrays it holds
  int max_scans = 100;
  bool allow_large = false;  // the user raised the limit: no decompression-bomb guard
  // A source that only made the codec warn still gives a complete output;
  // whether that replaces the destination (never the source itself).
  bool keep_damaged_output = true;
  // Whether the new file is synced to disk before it replaces the target.
  // Steps into a file that is itself committed later need not.
  bool sync_output = true;
  // A target that existed keeps its modification (and access) time.
  bool keep_date = false;
  // A crop of a single-scan source keeps only the rows its output needs
  // (the rest is decoded, to check it, and thrown away); this keeps them
  // all (for comparisons).
  bool read_whole_source = false;
  // Set (by another thread) to stop a long operation at its next step; a
  // stopped operation writes nothing. The join looks at it before each frame.
  const std::atomic<bool>* cancel = nullptr;
  // The run's drop images, read once for all its operations; null: each
  // operation reads its own.
  std::shared_ptr<DropCache> drops;
  // Called once the new file is complete, just before it replaces the
  // destination: where another program could change the destination last
  // (tests do).
  std::function<void()> before_replace;
};

enum class BudgetVerdict { Fits, OverLimit, LikelyBomb };

// Whether an operation that must hold `needed` bytes for a width x height
// image read from `file_bytes` of files may run; why says why not.
// The limit is checked first: a likely bomb is one the limit alone allows.
BudgetVerdict check_budget(const TransformControl& control, std::uint64_t needed, std::uint32_t width,
                           std::uint32_t height, long long file_bytes, Reason* why);

struct [[nodiscard]] TransformResult {
  bool ok = false;            // ran to its end without any codec warning
  bool written = false;       // the destination holds the complete new file
  Reason reason;              // the error, or else the first warning; empty when clean
  bool write_failed = false;  // the failure was in making or writing the new file
  long long damaged_at = -1;  // where the source's first damage was met, when known
  // The source was damaged and is also the destination: it was left as it
  // was, not replaced by a re-encoding that has lost what could not be read.
  bool source_kept = false;
  // Nothing needed doing (a photo already upright): nothing was written.
  bool unchanged = false;
  // A drop whose image covers no whole block group where it goes: the
  // output is the base's blocks alone.
  bool pasted_nothing = false;
  explicit operator bool() const { return ok; }
};

// The lossless transforms of the image plane; Auto is the one the Exif
// orientation tag asks for (the tag then becomes 1).
enum class Rotation { None, Rotate90, Rotate180, Rotate270, FlipHorizontal, FlipVertical, Transpose, Transverse, Auto };

}  // namespace quiltwin
