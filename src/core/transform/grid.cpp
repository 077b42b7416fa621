#include "core/transform/grid.h"

#include <jerror.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/files/safe_output.h"
#include "core/transform/exif.h"
#include "core/transform/frame_blocks.h"
#include "core/transform/lossless.h"

namespace quiltwin {
namespace {

// The cores this process may run on (fewer than the machine's under an
// affinity mask or a container's limit).
unsigned usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

TransformResult result_of(const StepResult& s) {
  TransformResult r;
  r.ok = r.written = s.ok;
  r.message = s.message;
  r.damaged_at = s.damaged_at;
  return r;
}

// Per component and coefficient, what a frame's blocks in the grid are
// multiplied by to express them in the grid's tables. Capped: beyond 2^20
// only zeros survive the checks.
struct Scale {
  std::int64_t k[MAX_COMPONENTS][DCTSIZE2];
  void ones() { std::fill(&k[0][0], &k[0][0] + MAX_COMPONENTS * DCTSIZE2, 1); }
  void times(int ci, const int* ratio) {
    for (int i = 0; i < DCTSIZE2; ++i) k[ci][i] = std::min<std::int64_t>(k[ci][i] * ratio[i], std::int64_t(1) << 20);
  }
  bool unit() const {
    for (const auto& c : k)
      for (std::int64_t v : c)
        if (v != 1) return false;
    return true;
  }
};

// What the grid's steps need of a frame that was cut.
struct Rendered {
  bool ready = false;
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  SamplingFactors sampling;
  UINT16 table[MAX_COMPONENTS][DCTSIZE2] = {};
  Magnitudes whole;     // all its blocks: a rescale of the drop covers them
  Magnitudes placed;    // those that land in the grid
  std::string refusal;  // the drop fails before its tables are aligned
  bool empty = false;   // no whole iMCU of it lands in the grid
  bool bogus = false;   // its arrays cannot be read in the grid's bands
  bool pasted = false;  // its blocks are in the grid's arrays (in its own tables)
  JDIMENSION row0[MAX_COMPONENTS] = {}, col0[MAX_COMPONENTS] = {};
  JDIMENSION rows[MAX_COMPONENTS] = {}, cols[MAX_COMPONENTS] = {};
};

// The grid's arrays, owned by a codec object of their own so that the
// encoder can write them, and each block's DC value and frame (1 + its
// index, 0 for none) for the checks of each step.
struct Grid {
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  int precision = 8;
  SamplingFactors sampling;
  JDIMENSION width = 0, height = 0;
  BlockLayout layout;
  jpeg_compress_struct holder;
  TransformErrorMgr err;
  std::string message;
  bool created = false;
  jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
  JBLOCKARRAY rows[MAX_COMPONENTS] = {};
  std::vector<JCOEF> dc[MAX_COMPONENTS];
  std::vector<std::uint8_t> owner[MAX_COMPONENTS];

  JDIMENSION array_rows(int ci) const {
    return static_cast<JDIMENSION>(round_up_to(layout.height_in_blocks[ci], layout.v[ci]));
  }
  JDIMENSION array_cols(int ci) const {
    return static_cast<JDIMENSION>(round_up_to(layout.width_in_blocks[ci], layout.h[ci]));
  }
  std::uint64_t bytes() const {
    std::uint64_t total = 0;
    for (int ci = 0; ci < components; ++ci)
      total += std::uint64_t(array_rows(ci)) * array_cols(ci) * sizeof(JBLOCK) +
               std::uint64_t(layout.width_in_blocks[ci]) * layout.height_in_blocks[ci] * 3;
    return total;
  }
  ~Grid() {
    if (created) jpeg_destroy_compress(&holder);
  }
};

[[nodiscard]] bool allocate_arrays(Grid* g, std::uint64_t limit) {
  if (setjmp(g->err.jump_buffer)) return false;
  init_error_mgr(&g->err, &g->message, 0);
  g->holder.err = &g->err.pub;
  jpeg_create_compress(&g->holder);
  g->created = true;
  g->holder.mem->max_memory_to_use = static_cast<long>(limit);
  j_common_ptr c = reinterpret_cast<j_common_ptr>(&g->holder);
  for (int ci = 0; ci < g->components; ++ci)
    g->arrays[ci] =
        (*c->mem->request_virt_barray)(c, JPOOL_IMAGE, TRUE, g->array_cols(ci), g->array_rows(ci), g->array_rows(ci));
  (*c->mem->realize_virt_arrays)(c);
  for (int ci = 0; ci < g->components; ++ci)
    g->rows[ci] = (*c->mem->access_virt_barray)(c, g->arrays[ci], 0, g->array_rows(ci), TRUE);
  return true;
}

// Whether a DC difference the encoder codes for component ci exceeds bound,
// the blocks scaled by their frame's factor: among the blocks of bands
// [first, end), the first against the block coded before them, and the
// block coded after them against the last.
[[nodiscard]] bool dc_fault(const Grid& g, int ci, const std::int64_t* scale, long bound, JDIMENSION first,
                            JDIMENSION end) {
  const BlockLayout& l = g.layout;
  const JDIMENSION wb = l.width_in_blocks[ci], hb = l.height_in_blocks[ci];
  const JDIMENSION h = l.interleaved() ? l.h[ci] : 1, v = l.interleaved() ? l.v[ci] : 1;
  const JDIMENSION count = l.interleaved() ? l.mcu_cols : wb;
  const JDIMENSION bands = (hb + v - 1) / v;
  const JCOEF* dc = g.dc[ci].data();
  const std::uint8_t* owner = g.owner[ci].data();
  auto value = [&](std::size_t at) { return static_cast<long>(dc[at] * scale[owner[at]]); };
  long previous = 0;
  if (first > 0) {  // the last block of the band before: last row of its last MCU
    const JDIMENSION r = (first - 1) * v, real_rows = std::min(v, hb - r);
    previous = value(std::size_t(r + real_rows - 1) * wb + std::min(count * h, wb) - 1);
  }
  end = std::min(end, bands);
  for (JDIMENSION b = first; b < end; ++b) {
    const JDIMENSION r = b * v, real_rows = std::min(v, hb - r);
    for (JDIMENSION m = 0; m < count; ++m)
      for (JDIMENSION y = 0; y < real_rows; ++y) {
        const std::size_t at = std::size_t(r + y) * wb;
        for (JDIMENSION col = m * h; col < (m + 1) * h && col < wb; ++col) {
          const long current = value(at + col);
          if (std::labs(current - previous) > bound) return true;
          previous = current;
        }
      }
  }
  // The first block of the next band, against the last of these.
  return end < bands && std::labs(value(std::size_t(end * v) * wb) - previous) > bound;
}

class GridJob {
 public:
  GridJob(const GridPlan& plan, const TransformControl& control, const std::function<void(int)>& ready)
      : plan_(plan), control_(control), ready_(ready), user_cancel_(control.cancel) {
    control_.cancel = &abort_;
    const std::size_t n = plan.cells.size();
    outcomes_.resize(n);
    rendered_.resize(n);
    done_.assign(n, 0);
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < n; ++i) {
      auto [it, fresh] = index.emplace(plan.cells[i].source_path, sources_.size());
      if (fresh) sources_.push_back({plan.cells[i].source_path, {}});
      sources_[it->second].cells.push_back(static_cast<int>(i));
    }
  }

  ~GridJob() {
    abort_ = true;
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (encoder_) destroy_encoder(encoder_);
  }

  GridOutcome run(const std::string& path);

  // One frame that is the whole grid: no later step needs its summaries.
  [[nodiscard]] bool alone() const { return plan_.fit_first && plan_.cells.size() == 1; }

 private:
  struct Source {
    std::string path;
    std::vector<int> cells;
  };
  struct DropEntry {
    std::once_flag once;
    DropImage image;
  };

  void work();
  void read_source(const Source& source);
  bool reserve(std::uint64_t bytes, const std::string& path);
  void release(std::uint64_t bytes);
  const DropImage& drop_image(const std::string& path);
  void render(int i, BlockImage* frame, const SourceBlocks& src);
  void place_first(const BlockImage& frame, JDIMENSION source_width, JDIMENSION source_height);
  void place(int i, const BlockImage& frame);
  void finish_cell(int i);
  void refuse(const std::string& message);

  void steps();
  bool range_fails(const std::vector<bool>& in, const std::vector<Scale>& scale, int added, const bool* rescaled,
                   std::string* message) const;
  bool first_step();
  void step(int j);
  void write(const std::string& path, GridOutcome* out);

  const GridPlan& plan_;
  TransformControl control_;
  std::function<void(int)> ready_;
  const std::atomic<bool>* user_cancel_;
  std::atomic<bool> abort_{false};
  std::vector<Source> sources_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_source_ = 0;
  std::vector<CellOutcome> outcomes_;
  std::vector<Rendered> rendered_;
  std::vector<char> done_;
  enum class GridState { Pending, Ready, None } grid_state_ = GridState::Pending;
  std::uint64_t reserved_ = 0, grid_bytes_ = 0;
  int reading_ = 0, most_at_once_ = 0;
  bool refused_ = false;
  std::string refusal_;
  std::map<std::string, std::unique_ptr<DropEntry>> drops_;

  Grid grid_;
  // Of the first frame: the encoder the grid is written with, its source's
  // markers and whether its Exif block leads them in the grid's file.
  SourceBlocks::Encoder* encoder_ = nullptr;
  std::vector<SourceBlocks::Saved> markers_;
  bool exif_first_ = false;

  // The steps' state: the grid's tables, which frames are in, and how.
  Tables tables_;
  std::vector<bool> in_;
  std::vector<Scale> scale_;
  bool made_ = false;
};

void GridJob::refuse(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!refused_) refusal_ = message;
  refused_ = true;
  abort_ = true;
  changed_.notify_all();
}

bool GridJob::reserve(std::uint64_t bytes, const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (grid_bytes_ + bytes > control_.memory_limit) {
    lock.unlock();
    const std::uint64_t mib = 1024 * 1024;
    refuse("The grid and " + path + " need " + std::to_string((grid_bytes_ + bytes + mib - 1) / mib) +
           " MiB of memory, more than the limit of " + std::to_string(control_.memory_limit / mib) + " MiB");
    return false;
  }
  // One source at a time when the limit allows no more.
  changed_.wait(lock, [&] { return abort_ || grid_bytes_ + reserved_ + bytes <= control_.memory_limit; });
  if (abort_) return false;
  reserved_ += bytes;
  most_at_once_ = std::max(most_at_once_, ++reading_);
  return true;
}

void GridJob::release(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  reserved_ -= bytes;
  --reading_;
  changed_.notify_all();
}

const DropImage& GridJob::drop_image(const std::string& path) {
  DropEntry* e;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<DropEntry>& slot = drops_[path];
    if (!slot) slot = std::make_unique<DropEntry>();
    e = slot.get();
  }
  std::call_once(e->once, [&] { e->image = read_drop_image(path, control_); });
  return e->image;
}

void GridJob::work() {
  for (;;) {
    std::size_t s;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (abort_ || next_source_ >= sources_.size()) return;
      s = next_source_++;
    }
    try {
      read_source(sources_[s]);
    } catch (const std::exception& e) {  // out of memory, most likely: nothing is written
      refuse(std::string("Cannot join the frames: ") + e.what());
      return;
    }
  }
}

void GridJob::finish_cell(int i) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_[i] = 1;
  changed_.notify_all();
}

void GridJob::read_source(const Source& source) {
  SourceBlocks src(source.path, control_, plan_.copy, plan_.coding);
  const bool first = source.cells.front() == 0;
  StepResult refused = src.open() ? StepResult{true, "", -1} : src.open_result();
  std::vector<SourceBlocks::Cut> cuts;
  std::uint64_t need = 0;
  if (refused.ok) {
    std::uint64_t scratch = 0;
    for (int i : source.cells) {
      cuts.push_back(src.plan(plan_.cells[i].crop));
      scratch = std::max(scratch, 2 * cuts.back().bytes);
    }
    need = src.bytes() + scratch;
    // A source that no crop could read within the limit, or that declares
    // far more than its file could hold, fails as its crops would.
    std::string why;
    if (check_budget(control_, need, src.width(), src.height(), src.file_bytes(), &why) != BudgetVerdict::Fits)
      refused = {false, why, -1};
  }
  if (first) {
    if (refused.ok) {
      grid_.components = src.components();
      grid_.color = src.color_space();
      grid_.precision = src.precision();
      grid_.sampling = src.written_sampling();
      grid_.width = plan_.width;
      grid_.height = plan_.height;
      if (plan_.fit_first) {  // a refused cut makes no grid; any size does then
        grid_.width = cuts[0].refusal.empty() ? cuts[0].region.result_width : 1;
        grid_.height = cuts[0].refusal.empty() ? cuts[0].region.result_height : 1;
      }
      grid_.layout =
          layout_for(grid_.components, grid_.sampling.h, grid_.sampling.v, grid_.width, grid_.height, grid_.precision);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        grid_bytes_ = grid_.bytes();
      }
      if (!reserve(need, source.path)) return;
      if (!allocate_arrays(&grid_, control_.memory_limit)) {
        release(need);
        refuse("Cannot hold the grid: " + grid_.message);
        return;
      }
      for (int ci = 0; ci < grid_.components && !alone(); ++ci) {
        const std::size_t blocks = std::size_t(grid_.layout.width_in_blocks[ci]) * grid_.layout.height_in_blocks[ci];
        grid_.dc[ci].assign(blocks, 0);
        grid_.owner[ci].assign(blocks, 0);
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    grid_state_ = refused.ok ? GridState::Ready : GridState::None;
    changed_.notify_all();
  } else {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return abort_ || grid_state_ != GridState::Pending; });
      if (abort_) return;
    }
    if (refused.ok && !reserve(need, source.path)) return;
  }
  if (!refused.ok) {
    for (int i : source.cells) {
      outcomes_[i].crop = result_of(refused);
      finish_cell(i);
    }
    return;
  }
  src.read(cuts);
  for (std::size_t n = 0; n < source.cells.size() && !abort_; ++n) {
    const int i = source.cells[n];
    BlockImage frame;
    const StepResult cut = src.cut(cuts[n], &frame);
    outcomes_[i].crop = result_of(cut);
    if (cut.ok) {
      if (i == 0) {
        markers_ = src.markers();
        encoder_ = src.take_encoder();
      }
      render(i, &frame, src);
    }
    finish_cell(i);
  }
  release(need);
}

void GridJob::render(int i, BlockImage* frame, const SourceBlocks& src) {
  const GridCell& cell = plan_.cells[i];
  CellOutcome& o = outcomes_[i];
  if (!cell.logo_path.empty()) {
    o.logo_asked = true;
    o.logo = result_of(
        drop_into(frame, drop_image(cell.logo_path), {REGION_FROM_START, 0, REGION_FROM_END, 0}, plan_.coding));
  }
  if (!cell.legend_path.empty()) {
    o.legend_asked = true;
    o.legend = result_of(
        drop_into(frame, drop_image(cell.legend_path), {REGION_FROM_END, 0, REGION_FROM_END, 0}, plan_.coding));
  }
  Rendered& r = rendered_[i];
  r.ready = true;
  r.components = frame->components;
  r.color = frame->color;
  r.sampling = frame->sampling;
  for (int ci = 0; ci < frame->components && ci < MAX_COMPONENTS; ++ci) {
    std::memcpy(r.table[ci], frame->tables.of(ci), sizeof r.table[ci]);
    const Plane& p = frame->planes[ci];
    if (!alone())
      for (std::size_t b = 0; b < p.coef.size(); b += DCTSIZE2) r.whole.add(ci, p.coef.data() + b);
  }
  if (grid_state_ != GridState::Ready) return;  // set before any cell is read
  if (i == 0)
    place_first(*frame, src.width(), src.height());
  else
    place(i, *frame);
}

// The grid cut from the first frame: only its complete iMCUs where the grid
// is larger, all of it along an edge where the grid is as large.
void GridJob::place_first(const BlockImage& frame, JDIMENSION source_width, JDIMENSION source_height) {
  Rendered& r = rendered_[0];
  const bool extend_x = grid_.width > frame.width, extend_y = grid_.height > frame.height;
  const JDIMENSION full_cols = frame.width / frame.imcu_width(), full_rows = frame.height / frame.imcu_height();
  for (int ci = 0; ci < grid_.components; ++ci) {
    const Plane& p = frame.planes[ci];
    // Where the grid is smaller (a frame moved onto the block grid grows
    // past its cell), only the grid's own blocks, as the crop to it takes.
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci], hb = grid_.layout.height_in_blocks[ci];
    r.rows[ci] = std::min(hb, extend_y ? std::min(p.height, full_rows * frame.sampling.v[ci]) : p.height);
    r.cols[ci] = std::min(wb, extend_x ? std::min(p.width, full_cols * frame.sampling.h[ci]) : p.width);
    for (JDIMENSION y = 0; y < r.rows[ci]; ++y) {
      const JCOEF* from = p.block(y, 0);
      std::memcpy(grid_.rows[ci][y], from, std::size_t(r.cols[ci]) * sizeof(JBLOCK));
      if (alone()) continue;
      std::memset(grid_.owner[ci].data() + std::size_t(y) * wb, 1, r.cols[ci]);
      JCOEF* dc = grid_.dc[ci].data() + std::size_t(y) * wb;
      for (JDIMENSION x = 0; x < r.cols[ci]; ++x) {
        dc[x] = from[x * DCTSIZE2];
        r.placed.add(ci, from + x * DCTSIZE2);
      }
    }
  }
  r.pasted = true;
  tables_ = frame.tables;
  // The Exif block's sizes, as the crop to the frame and then the one to the
  // grid set them: each looks at the first marker of the file it reads.
  if (markers_.empty() || !encoder_) return;
  SourceBlocks::Saved& m = markers_[0];
  if (!is_exif_block(m.code, m.data.data(), static_cast<unsigned>(m.data.size()))) return;
  if (frame.width != source_width || frame.height != source_height)
    fix_exif_dimensions(m.data.data() + 6, m.data.size() - 6, frame.width, frame.height);
  // In the frame's file the encoder's Adobe marker comes first.
  exif_first_ = !encoder_->write_Adobe_marker;
  if (exif_first_ && (grid_.width != frame.width || grid_.height != frame.height))
    fix_exif_dimensions(m.data.data() + 6, m.data.size() - 6, grid_.width, grid_.height);
}

void GridJob::place(int i, const BlockImage& frame) {
  Rendered& r = rendered_[i];
  const GridCell& cell = plan_.cells[i];
  const DropPlacement place = place_drop(
      grid_.width, grid_.height, grid_.sampling, grid_.color, frame.width, frame.height, frame.sampling, frame.color,
      {REGION_FROM_START, static_cast<int>(cell.x), REGION_FROM_START, static_cast<int>(cell.y)});
  r.refusal = place.refusal;
  r.empty = place.refusal.empty() && !place.pasted();
  if (!place.refusal.empty() || r.empty) return;
  const RegionResult& region = place.region;
  for (int ci = 0; ci < grid_.components; ++ci) {
    const JDIMENSION h = grid_.layout.h[ci], v = grid_.layout.v[ci];
    r.row0[ci] = region.y_offset_imcus * v;
    r.col0[ci] = region.x_offset_imcus * h;
    r.rows[ci] = region.drop_height_imcus * v;
    r.cols[ci] = region.drop_width_imcus * h;
    // Its decoder holds each component's rows in bands of its own height.
    if (ci < frame.components && (v > static_cast<JDIMENSION>(frame.sampling.v[ci]) ||
                                  r.rows[ci] > round_up_to(frame.planes[ci].height, frame.sampling.v[ci])))
      r.bogus = true;
  }
  if (r.bogus) return;
  const std::uint8_t owner = static_cast<std::uint8_t>(i + 1);
  for (int ci = 0; ci < grid_.components; ++ci) {
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci];
    for (JDIMENSION y = 0; y < r.rows[ci]; ++y) {
      const JDIMENSION gy = r.row0[ci] + y;
      JBLOCKROW to = grid_.rows[ci][gy] + r.col0[ci];
      std::memset(grid_.owner[ci].data() + std::size_t(gy) * wb + r.col0[ci], owner, r.cols[ci]);
      if (ci >= frame.components) continue;  // zero
      const JCOEF* from = frame.planes[ci].block(y, 0);
      std::memcpy(to, from, std::size_t(r.cols[ci]) * sizeof(JBLOCK));
      JCOEF* dc = grid_.dc[ci].data() + std::size_t(gy) * wb + r.col0[ci];
      for (JDIMENSION x = 0; x < r.cols[ci]; ++x) {
        dc[x] = from[x * DCTSIZE2];
        r.placed.add(ci, from + x * DCTSIZE2);
      }
    }
  }
  r.pasted = true;
}

GridOutcome GridJob::run(const std::string& path) {
  GridOutcome out;
  const std::size_t n = plan_.cells.size();
  if (n == 0) return out;
  const std::size_t count = std::min<std::size_t>(usable_cores(), sources_.size());
  for (std::size_t t = 0; t < count; ++t) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {  // a process or memory limit: fewer readers
      break;
    }
  }
  if (threads_.empty()) work();  // not one thread to be had: this one reads
  bool cancelled = false;
  for (std::size_t next = 0; next < n && !cancelled;) {
    bool ready;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return refused_ || done_[next]; });
      if (refused_) break;
      ready = done_[next];
    }
    if (user_cancel_ && user_cancel_->load()) {
      cancelled = true;
      abort_ = true;
      changed_.notify_all();
    } else if (ready) {
      if (ready_) ready_(static_cast<int>(next));
      ++next;
    }
  }
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  out.most_read_at_once = most_at_once_;
  // A cancel that came after the last frame was read still holds.
  if (user_cancel_ && user_cancel_->load()) cancelled = true;
  if (refused_) {
    out.refused = true;
    out.message = refusal_;
    return out;
  }
  if (cancelled) {
    out.cancelled = true;
    out.message = "Cancelled: nothing was written";
    return out;
  }
  steps();
  out.cells = outcomes_;
  out.made = made_;
  if (made_) write(path, &out);
  return out;
}

// Whether the grid with the frames in `in`, each scaled so, holds a
// coefficient its coding cannot carry; message: the fault, in the words of
// the range check over the whole output.
// The grid as it was passed the check; `added` is the frame that joins it
// (-1: check everything), rescaled[ci] whether the DC values of ci changed.
bool GridJob::range_fails(const std::vector<bool>& in, const std::vector<Scale>& scale, int added, const bool* rescaled,
                          std::string* message) const {
  const CoefficientBounds bounds = bounds_for(plan_.coding, grid_.precision);
  bool fault = false;
  for (std::size_t f = 0; f < in.size() && !fault; ++f) {
    if (!in[f] || !rendered_[f].pasted) continue;
    for (int ci = 0; ci < grid_.components && !fault; ++ci)
      for (int k = 1; k < DCTSIZE2; ++k)
        if (rendered_[f].placed.m[ci][k] * scale[f].k[ci][k] > bounds.ac) {
          fault = true;
          break;
        }
  }
  std::int64_t by_owner[256];
  for (int ci = 0; ci < grid_.components && !fault; ++ci) {
    std::fill(std::begin(by_owner), std::end(by_owner), 0);
    for (std::size_t f = 0; f < in.size() && f < 255; ++f)
      if (in[f]) by_owner[f + 1] = scale[f].k[ci][0];
    // Only the bands of the frame that joins change, unless DC values were
    // rescaled.
    const JDIMENSION v = grid_.layout.interleaved() ? grid_.layout.v[ci] : 1;
    JDIMENSION first = 0, end = ~JDIMENSION(0);
    if (added >= 0 && !rescaled[ci]) {
      const Rendered& r = rendered_[added];
      if (!r.pasted || r.rows[ci] == 0) continue;
      first = r.row0[ci] / v;
      end = (r.row0[ci] + r.rows[ci] - 1) / v + 1;
    }
    fault = dc_fault(grid_, ci, by_owner, bounds.dc_difference, first, end);
  }
  if (!fault) return false;
  // Where exactly, as the range check over the written grid says it.
  std::vector<JCOEF> scratch[4];
  auto row_at = [&](int ci, JDIMENSION r) {
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci];
    std::vector<JCOEF>& out = scratch[r % 4];
    out.assign(std::size_t(wb) * DCTSIZE2, 0);
    const std::uint8_t* owner = grid_.owner[ci].data() + std::size_t(r) * wb;
    const JBLOCKROW row = grid_.rows[ci][r];
    for (JDIMENSION col = 0; col < wb; ++col) {
      const int o = owner[col];
      if (o == 0 || !in[o - 1]) continue;
      for (int k = 0; k < DCTSIZE2; ++k)
        out[std::size_t(col) * DCTSIZE2 + k] = static_cast<JCOEF>(row[col][k] * scale[o - 1].k[ci][k]);
    }
    return reinterpret_cast<JBLOCKROW>(out.data());
  };
  char text[320];
  if (range_ok(grid_.layout, plan_.coding, row_at, text, sizeof text)) return false;
  *message = text;
  return true;
}

void GridJob::steps() {
  const std::size_t n = plan_.cells.size();
  in_.assign(n, false);
  scale_.resize(n);
  if (!rendered_[0].ready) return;
  outcomes_[0].tried = true;
  made_ = first_step();
  if (!made_) return;
  for (std::size_t j = 1; j < n; ++j)
    if (rendered_[j].ready) step(static_cast<int>(j));
}

bool GridJob::first_step() {
  std::vector<bool> in(in_.size(), false);
  in[0] = true;
  scale_[0].ones();
  std::string message;
  // A frame saved alone is the grid: it passed the range check as it was cut
  // and stamped.
  if (!alone() && range_fails(in, scale_, -1, nullptr, &message)) {
    outcomes_[0].placement.message = message;
    return false;
  }
  outcomes_[0].placement.ok = outcomes_[0].placement.written = true;
  in_ = in;
  return true;
}

// Drops frame j into the grid as the file operation would: its place, its
// colour space and sampling; the tables aligned and both images rescaled,
// without any coefficient overflowing; its blocks read in the grid's bands;
// the whole grid then within what the coding carries.
void GridJob::step(int j) {
  const Rendered& r = rendered_[j];
  CellOutcome& o = outcomes_[j];
  o.tried = true;
  auto fail = [&](const std::string& message) { o.placement.message = message; };
  if (!r.refusal.empty()) return fail(r.refusal);
  const int n = grid_.components;
  Tables next = tables_;
  int grid_ratio[MAX_COMPONENTS][DCTSIZE2], drop_ratio[MAX_COMPONENTS][DCTSIZE2];
  bool grid_any[MAX_COMPONENTS] = {}, drop_any[MAX_COMPONENTS] = {};
  if (!r.empty) {
    const UINT16* base[MAX_COMPONENTS] = {};
    const UINT16* drop[MAX_COMPONENTS] = {};
    UINT16* slot[MAX_COMPONENTS] = {};
    for (int i = 0; i < n; ++i) {
      base[i] = tables_.of(i);
      if (i < r.components) drop[i] = r.table[i];
      slot[i] = next.q[next.slot[i]];
    }
    if (align_tables(n, std::min(n, r.components), base, drop, slot)) {
      for (int i = 0; i < n; ++i) {
        grid_any[i] = rescale_ratios(tables_.of(i), slot[i], grid_ratio[i]);
        if (grid_any[i])
          for (std::size_t f = 0; f < in_.size(); ++f) {
            if (!in_[f] || !rendered_[f].pasted) continue;
            for (int k = 0; k < DCTSIZE2; ++k)
              if (grid_ratio[i][k] != 1 &&
                  rendered_[f].placed.m[i][k] * scale_[f].k[i][k] * grid_ratio[i][k] > kMaxAligned) {
                char text[160];
                format_alignment_overflow(text, sizeof text, i);
                return fail(text);
              }
          }
        if (i < r.components && rescale_ratios(r.table[i], slot[i], drop_ratio[i])) {
          drop_any[i] = true;
          for (int k = 0; k < DCTSIZE2; ++k)
            if (drop_ratio[i][k] != 1 && std::int64_t(r.whole.m[i][k]) * drop_ratio[i][k] > kMaxAligned) {
              char text[160];
              format_alignment_overflow(text, sizeof text, i);
              return fail(text);
            }
        }
      }
    }
    if (r.bogus) return fail(codec_message(JERR_BAD_VIRTUAL_ACCESS));
  }
  std::vector<Scale> would = scale_;
  std::vector<bool> in = in_;
  for (std::size_t f = 0; f < in.size(); ++f)
    if (in[f])
      for (int i = 0; i < n; ++i)
        if (grid_any[i]) would[f].times(i, grid_ratio[i]);
  would[j].ones();
  for (int i = 0; i < n && i < r.components; ++i)
    if (drop_any[i]) would[j].times(i, drop_ratio[i]);
  in[j] = true;
  bool rescaled[MAX_COMPONENTS] = {};
  for (int i = 0; i < n; ++i) rescaled[i] = grid_any[i] && grid_ratio[i][0] != 1;
  std::string message;
  if (range_fails(in, would, j, rescaled, &message)) return fail(message);
  in_ = in;
  scale_ = would;
  tables_ = next;
  o.placement.ok = o.placement.written = true;
  o.grey = n == 1 && r.components > 1;
}

void GridJob::write(const std::string& path, GridOutcome* out) {
  // Frames not placed leave their cells as the grid had them; the rest are
  // expressed in the grid's final tables.
  for (std::size_t f = 0; f < rendered_.size(); ++f) {
    const Rendered& r = rendered_[f];
    if (!r.pasted) continue;
    const bool zero = !in_[f];
    if (!zero && scale_[f].unit()) continue;
    for (int ci = 0; ci < grid_.components; ++ci)
      for (JDIMENSION y = 0; y < r.rows[ci]; ++y) {
        JBLOCKROW row = grid_.rows[ci][r.row0[ci] + y] + r.col0[ci];
        if (zero) {
          std::memset(row, 0, std::size_t(r.cols[ci]) * sizeof(JBLOCK));
          continue;
        }
        for (JDIMENSION x = 0; x < r.cols[ci]; ++x)
          for (int k = 0; k < DCTSIZE2; ++k) row[x][k] = static_cast<JCOEF>(row[x][k] * scale_[f].k[ci][k]);
      }
  }
  TransformResult& w = out->write;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    w.message = "Cannot write " + path + ": " + error_text(errno);
    w.write_failed = true;
    destroy_encoder(encoder_);
    encoder_ = nullptr;
    return;
  }
  const StepResult r = finish_encoder(encoder_, file, grid_.width, grid_.height, tables_, grid_.components,
                                      plan_.coding, grid_.arrays, plan_.comment, markers_, exif_first_);
  encoder_ = nullptr;
  const bool closed = std::fclose(file) == 0;
  if (!r.ok || !closed) {
    w.message = r.ok ? "Cannot write " + path + ": " + error_text(errno) : r.message;
    w.write_failed = true;
    return;
  }
  w.ok = w.written = true;
}

}  // namespace

GridOutcome build_grid(const GridPlan& plan, const std::string& path, const TransformControl& control,
                       const std::function<void(int)>& ready) {
  GridJob job(plan, control, ready);
  return job.run(path);
}

}  // namespace quiltwin
