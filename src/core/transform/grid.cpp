// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/grid.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/files/safe_output.h"
#include "core/transform/drop_blocks.h"
#include "core/transform/exif.h"
#include "core/transform/grid_steps.h"
#include "core/transform/lossless.h"
#include "core/transform/place_plan.h"
#include "core/transform/rotate.h"
#include "core/transform/source_blocks.h"
#include "core/transform/thumbnail.h"

namespace quiltwin {
namespace {

TransformResult result_of(const StepResult& s) {
  TransformResult r;
  r.ok = r.written = s.ok;
  r.reason = s.reason;
  r.damaged_at = s.damaged_at;
  r.pasted_nothing = s.pasted_nothing;
  return r;
}

class GridJob {
 public:
  // The codec calls get control_, whose cancel flag is abort_, so a refusal stops them as well as
  // the user's cancel, which run() passes on. Cells are grouped by path in order of first
  // appearance: paths A, B, A give A with cells 0 and 2, and B with cell 1. Cell 0 is therefore at
  // the front of the first source.
  GridJob(const GridPlan& plan, const TransformControl& control, const std::function<void(int)>& ready)
      : plan_(plan), control_(control), ready_(ready), user_cancel_(control.cancel) {
    control_.cancel = &abort_;
    const std::size_t n = plan.cells.size();
    outcomes_.resize(n);
    done_.assign(n, 0);
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < n; ++i) {
      auto [it, fresh] = index.emplace(plan.cells[i].source_path, sources_.size());
      if (fresh) sources_.push_back({plan.cells[i].source_path, {}});
      sources_[it->second].cells.push_back(static_cast<int>(i));
    }
  }

  // Threads are left here only when run() was left early, for instance by an exception from
  // ready_. They must be joined, since destroying a joinable std::thread ends the program. An
  // encoder still held is one that no write took over.
  ~GridJob() {
    abort_ = true;
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (encoder_) destroy_encoder(encoder_);
  }

  GridOutcome run(const std::string& path);

 private:
  // A once_flag can be neither copied nor moved, so entries live behind unique_ptr in the map and
  // keep their address for the whole job.
  struct DropEntry {
    std::once_flag once;
    DropImage image;
  };

  void work();
  void read_source(std::size_t s);
  bool reserve(std::uint64_t bytes, const std::string& path);
  void release(std::uint64_t bytes);
  const DropImage& drop_image(const std::string& path, Rotation turn = Rotation::None);
  [[nodiscard]] bool turn(int i, BlockImage* frame);
  void render(int i, BlockImage* frame, std::vector<JBLOCKROW>* lent = nullptr);
  void take_from_grid(BlockImage* frame, const Rendered& where);
  void fix_exif(const BlockImage& frame, const CropRect& cut, JDIMENSION source_width, JDIMENSION source_height);
  void finish_cell(int i);
  void refuse(const Reason& reason);
  void write(const std::string& path, GridOutcome* out);

  const GridPlan& plan_;
  TransformControl control_;
  std::function<void(int)> ready_;
  const std::atomic<bool>* user_cancel_;
  std::atomic<bool> abort_{false};
  std::vector<GridSource> sources_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::mutex whole_arrays_;  // held while a source of several scans is read
  std::size_t next_source_ = 0;
  std::vector<CellOutcome> outcomes_;
  GridSteps steps_{plan_, outcomes_};
  PlacePlan places_{plan_, steps_};
  std::vector<char> done_;
  enum class GridState { Pending, Ready, None } grid_state_ = GridState::Pending;
  std::uint64_t reserved_ = 0, grid_bytes_ = 0;
  int reading_ = 0, most_at_once_ = 0, whole_reading_ = 0, most_whole_ = 0;
  std::atomic<int> into_grid_{0};
  bool refused_ = false;
  Reason refusal_;
  std::map<std::pair<std::string, Rotation>, std::unique_ptr<DropEntry>> drops_;

  // Of the first frame: the encoder the grid is written with, its source's
  // markers and whether its Exif block leads them in the grid's file.
  SourceBlocks::Encoder* encoder_ = nullptr;
  // The source whose codec's arrays are the grid's rows, when it lent them.
  std::unique_ptr<SourceBlocks> lender_;
  std::vector<SourceBlocks::Saved> markers_;
  bool exif_first_ = false;
};

void GridJob::refuse(const Reason& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!refused_) refusal_ = reason;
  refused_ = true;
  abort_ = true;
  changed_.notify_all();
}

bool GridJob::reserve(std::uint64_t bytes, const std::string& path) {
  // A frame saved on its own is held to what its crop would need, which
  // plan checked; the copies the one pass makes of it are not counted.
  const std::uint64_t limit = plan_.fit_first ? std::numeric_limits<std::uint64_t>::max() : control_.memory_limit;
  std::unique_lock<std::mutex> lock(mutex_);
  if (grid_bytes_ + bytes > limit) {
    lock.unlock();
    const std::uint64_t mib = 1024 * 1024;
    Reason why = reason_of(ReasonCode::GridTooLarge, {static_cast<long long>((grid_bytes_ + bytes + mib - 1) / mib),
                                                      static_cast<long long>(control_.memory_limit / mib)});
    why.file = path;
    refuse(why);
    return false;
  }
  // One source at a time when the limit allows no more.
  changed_.wait(lock, [&] { return abort_ || grid_bytes_ + reserved_ + bytes <= limit; });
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

const DropImage& GridJob::drop_image(const std::string& path, Rotation turn) {
  if (control_.drops) return control_.drops->get(path, turn, control_);  // the run's, read once for all
  DropEntry* e;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<DropEntry>& slot = drops_[{path, turn}];
    if (!slot) slot = std::make_unique<DropEntry>();
    e = slot.get();
  }
  std::call_once(e->once, [&] { e->image = read_drop_image(path, control_, turn); });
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
      read_source(s);
    } catch (const std::exception& e) {  // out of memory, most likely: nothing is written
      refuse(reason_of(ReasonCode::OutOfMemory, {}, e.what()));
      return;
    }
  }
}

void GridJob::finish_cell(int i) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_[i] = 1;
  changed_.notify_all();
}

void GridJob::read_source(std::size_t s) {
  const GridSource& source = sources_[s];
  auto held = std::make_unique<SourceBlocks>(source.path, control_, plan_.copy, plan_.coding);
  SourceBlocks& src = *held;
  if (plan_.keep_orientation && source.cells.front() == 0) src.keep_orientation();
  const bool first = source.cells.front() == 0;
  StepResult refused = src.open() ? StepResult{true, {}, -1, {}, false} : src.open_result();
  if (!places_.as_seen(s, src)) {
    refused = StepResult{false, reason_of(ReasonCode::ChangedWhileJoined), -1, {}, false};
    refused.reason.file = source.path;
  }
  std::vector<SourceBlocks::Cut> cuts;
  std::uint64_t need = 0;
  if (refused.ok) {
    // A cut that its crop could not make within the limit is refused by
    // plan, as that crop would be.
    std::uint64_t scratch = 0;
    bool any = false;
    for (int i : source.cells) {
      const GridCell& cell = plan_.cells[i];
      if (cell.whole_drop) {  // the drop image first, as the file operation opens it
        // and its place checked before any block is read.
        const DropImage& d = drop_image(cell.logo_path);
        SourceBlocks::Cut refused_cut;
        refused_cut.refusal = d.open_error;
        if (d.open_error.empty())
          refused_cut.refusal = place_drop(src.width(), src.height(), src.written_sampling(), src.color_space(),
                                           d.width, d.height, d.sampling, d.color, cell.logo_at)
                                    .refusal;
        cuts.push_back(!refused_cut.refusal ? src.plan_whole_drop(d.bytes, d.file_bytes) : refused_cut);
      } else {
        cuts.push_back(src.plan(cell.crop));
      }
      scratch = std::max(scratch, 2 * cuts.back().bytes);
      any = any || !cuts.back().refusal;
    }
    need = any ? src.bytes() + scratch : 0;  // nothing is read when no cut can be made
  }
  if (first) {
    Grid& grid_ = steps_.grid();
    if (refused.ok) {
      places_.shape_grid(src, cuts[0]);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        grid_bytes_ = grid_.bytes();
      }
      if (!reserve(need, source.path)) return;
      if (!allocate_arrays(&grid_, control_.memory_limit, steps_.alone())) {
        release(need);
        refuse(grid_.reason);
        return;
      }
      for (int ci = 0; ci < grid_.components && !steps_.alone(); ++ci) {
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
  // Sources of several scans, whose arrays the codec holds whole, are read
  // one at a time: beside the grid and the others' bands, the join holds
  // the arrays of one of them at most. (Taken once the grid is set up,
  // which the first source does before it reads.)
  std::unique_lock<std::mutex> whole_arrays(whole_arrays_, std::defer_lock);
  struct Whole {
    GridJob* job;
    ~Whole() {
      if (!job) return;
      std::lock_guard<std::mutex> lock(job->mutex_);
      --job->whole_reading_;
    }
  } whole{nullptr};
  if (src.multi_scan()) {
    whole_arrays.lock();
    std::lock_guard<std::mutex> lock(mutex_);
    most_whole_ = std::max(most_whole_, ++whole_reading_);
    whole.job = this;
  }
  // Cells read straight into the grid, where the cut would place them.
  std::vector<SourceBlocks::Destination> into(cuts.size());
  std::vector<Rendered> where(cuts.size());
  Grid& grid = steps_.grid();
  for (std::size_t n = 0; n < cuts.size(); ++n) {
    const int i = source.cells[n];
    if (!places_.direct(i) || cuts[n].refusal || grid_state_ != GridState::Ready) continue;
    const FrameShape shape = shape_of(src, cuts[n]);
    where[n] = steps_.locate(i, shape);
    if (steps_.lands_whole(shape, where[n]))
      for (int ci = 0; ci < grid.components; ++ci) {
        into[n].rows[ci] = grid.rows[ci] + where[n].row0[ci];
        into[n].col[ci] = where[n].col0[ci];
      }
  }
  src.read(cuts, into);
  bool lent = false;
  for (std::size_t n = 0; n < source.cells.size() && !abort_; ++n) {
    const int i = source.cells[n];
    BlockImage frame;
    // A frame alone that is the whole of a source of several scans, as it
    // stands: the grid's rows are the codec's arrays, with no copy.
    std::vector<JBLOCKROW> rows[MAX_COMPONENTS];
    const GridCell& cell = plan_.cells[i];
    const bool drops = !cell.logo_path.empty() || !cell.legend_path.empty();
    const bool lends = steps_.alone() && cell.turn == Rotation::None && !drops && src.lends(n);
    StepResult cut = lends ? src.cut_lent(n, &frame, rows) : src.cut(n, &frame);
    if (src.direct(n)) {
      ++into_grid_;
      if (!cut.ok || !drops) {
        outcomes_[i].crop = result_of(cut);
        outcomes_[i].warning = cut.warning;
        if (cut.ok) {
          steps_.adopt(i, frame, where[n]);
        } else {
          steps_.clear(where[n]);
        }
        finish_cell(i);
        continue;
      }
      // Its logo and legend go in one frame at a time: its blocks are read
      // into its cell like the others' and taken out again for them.
      take_from_grid(&frame, where[n]);
    }
    // A file drop reads the image's blocks after the base's, before it sets
    // up its writing from the base.
    if (cell.whole_drop && !cuts[n].refusal && !src.read_failed()) {
      const DropImage& d = drop_image(cell.logo_path);
      if (d.read_error) cut = StepResult{false, d.read_error, -1, {}, false};
    }
    outcomes_[i].crop = result_of(cut);
    outcomes_[i].warning = cut.warning;
    const JDIMENSION cut_width = frame.width, cut_height = frame.height;
    // Where the cut lies in its source: its left and top edges on the block grid.
    const int imcu_w = static_cast<int>(frame.imcu_width()), imcu_h = static_cast<int>(frame.imcu_height());
    const CropRect cut_rect{static_cast<int>(cut_width), static_cast<int>(cut_height),
                            imcu_w ? cell.crop.x_offset - cell.crop.x_offset % imcu_w : 0,
                            imcu_h ? cell.crop.y_offset - cell.crop.y_offset % imcu_h : 0};
    if (cut.ok && turn(i, &frame)) {
      if (i == 0) {
        markers_ = src.markers();
        encoder_ = src.take_encoder();
        if (encoder_ && transposes(cell.turn))
          for (int ci = 0; ci < encoder_->cinfo.num_components; ++ci)
            std::swap(encoder_->cinfo.comp_info[ci].h_samp_factor, encoder_->cinfo.comp_info[ci].v_samp_factor);
      }
      render(i, &frame, lends ? rows : nullptr);
      lent = lends;
      if (i == 0 && grid_state_ == GridState::Ready) fix_exif(frame, cut_rect, src.width(), src.height());
    }
    finish_cell(i);
  }
  // The source's arrays go before another source of several scans may be
  // read (the lock on them is let go on the way out), unless the grid's
  // rows are still theirs until it is written.
  if (lent) {
    lender_ = std::move(held);
  } else {
    held.reset();
  }
  release(need);
}

// A frame read straight into its cell, taken out into planes of its own.
void GridJob::take_from_grid(BlockImage* frame, const Rendered& where) {
  const Grid& grid = steps_.grid();
  const BlockLayout l = frame->layout();
  for (int ci = 0; ci < frame->components; ++ci) {
    Plane& p = frame->planes[ci];
    p.resize(p.width, p.height, false, l.h[ci], l.v[ci]);
    for (JDIMENSION r = 0; r < p.height; ++r)
      std::memcpy(p.row(r), grid.rows[ci][where.row0[ci] + r] + where.col0[ci], std::size_t(p.width) * sizeof(JBLOCK));
  }
}

// The cell's turn, if it asks for one; false when the frame cannot be turned.
bool GridJob::turn(int i, BlockImage* frame) {
  const Rotation r = plan_.cells[i].turn;
  if (r == Rotation::None) return true;
  CellOutcome& o = outcomes_[i];
  o.turn_asked = true;
  const bool swap = transposes(r);
  const JDIMENSION w = swap ? frame->height : frame->width, h = swap ? frame->width : frame->height;
  o.turn.ok = o.turn.written = turn_image(frame, r, &o.turn.reason);
  const GridCell& cell = plan_.cells[i];
  if (o.turn.ok && (frame->width > cell.turn_room_width || frame->height > cell.turn_room_height)) {
    o.turn.ok = o.turn.written = false;
    o.turn.reason = turned_past_room(cell.turn_room_width, cell.turn_room_height);
  }
  o.trimmed = o.turn.ok && (frame->width != w || frame->height != h);
  return o.turn.ok;
}

void GridJob::render(int i, BlockImage* frame, std::vector<JBLOCKROW>* lent) {
  const GridCell& cell = plan_.cells[i];
  CellOutcome& o = outcomes_[i];
  if (!cell.logo_path.empty()) {
    o.logo_asked = true;
    const StepResult s =
        drop_into(frame, drop_image(cell.logo_path, cell.drop_turn), cell.logo_at, plan_.coding, cell.whole_drop);
    o.logo = result_of(s);
    if (!o.warning) o.warning = s.warning;
  }
  if (!cell.legend_path.empty()) {
    o.legend_asked = true;
    o.legend = result_of(drop_into(frame, drop_image(cell.legend_path, cell.drop_turn), cell.legend_at, plan_.coding));
  }
  steps_.summarize(i, *frame);
  if (grid_state_ != GridState::Ready) return;  // set before any cell is read
  if (i == 0) {
    steps_.place_first(*frame, lent);
  } else {
    steps_.place(i, *frame);
  }
}

// The Exif block's sizes in the first frame's markers, as the crop to the
// frame, its turn and then the crop to the grid set them: each looks at the
// first marker of the file it reads. frame is the frame as placed, cut the
// rectangle of its source it was cut from.
void GridJob::fix_exif(const BlockImage& frame, const CropRect& cut, JDIMENSION source_width,
                       JDIMENSION source_height) {
  const Grid& grid_ = steps_.grid();
  if (markers_.empty() || !encoder_) return;
  auto is_exif = [](const SourceBlocks::Saved& s) {
    return is_exif_block(s.code, s.data.data(), static_cast<unsigned>(s.data.size()));
  };
  // In the frame's file the encoder's Adobe marker comes first.
  exif_first_ = is_exif(markers_[0]) && !encoder_->write_Adobe_marker;
  // The sizes in the Exif block, wherever it stands: the frame's, then the
  // grid's.
  for (SourceBlocks::Saved& m : markers_) {
    if (!is_exif(m)) continue;
    // A frame of the picture is not the picture its thumbnail shows: not a
    // byte of that stays, and a frame saved alone gets a thumbnail of its
    // own (a grid, which follows, none).
    const JDIMENSION cut_width = static_cast<JDIMENSION>(cut.width), cut_height = static_cast<JDIMENSION>(cut.height);
    if (cut_width != source_width || cut_height != source_height) {
      fix_exif_dimensions(m.data.data() + 6, m.data.size() - 6, cut_width, cut_height);
      std::size_t at = 0, size = 0;
      std::vector<std::uint8_t> own;
      if (plan_.fit_first && exif_thumbnail(m.data.data() + 6, m.data.size() - 6, &at, &size))
        own = frame_thumbnail(plan_.cells[0].source_path, cut, control_);
      m.data = with_new_thumbnail(m.data.data(), m.data.size(), own);
    }
    const Rotation turn = plan_.cells[0].turn;
    if (turn != Rotation::None) {  // now upright, its thumbnail too
      m.data = with_turned_thumbnail(m.data.data(), m.data.size(), turn, control_);
      set_exif_orientation(m.data.data() + 6, m.data.size() - 6, 1);
      if (frame.width != cut_width || frame.height != cut_height)
        fix_exif_dimensions(m.data.data() + 6, m.data.size() - 6, frame.width, frame.height);
    }
    // Nor is the grid.
    if (grid_.width != frame.width || grid_.height != frame.height) {
      fix_exif_dimensions(m.data.data() + 6, m.data.size() - 6, grid_.width, grid_.height);
      m.data = with_new_thumbnail(m.data.data(), m.data.size(), {});
    }
    if (plan_.tag_upright) set_exif_orientation(m.data.data() + 6, m.data.size() - 6, 1);
    break;
  }
}

GridOutcome GridJob::run(const std::string& path) {
  GridOutcome out;
  const std::size_t n = plan_.cells.size();
  if (n == 0) return out;
  try {
    places_.plan(sources_, control_);
  } catch (const std::exception&) {  // out of memory, most likely: every frame is copied in
    places_.forget();
  }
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
  out.most_whole_at_once = most_whole_;
  out.read_into_grid = into_grid_;
  // A cancel that came after the last frame was read still holds.
  if (user_cancel_ && user_cancel_->load()) cancelled = true;
  if (refused_) {
    out.refused = true;
    out.reason = refusal_;
    return out;
  }
  if (cancelled) {
    out.cancelled = true;
    out.reason = reason_of(ReasonCode::Cancelled);
    return out;
  }
  steps_.run();
  out.cells = outcomes_;
  out.made = steps_.made();
  if (steps_.made()) write(path, &out);
  return out;
}

void GridJob::write(const std::string& path, GridOutcome* out) {
  steps_.express_in_final_tables();
  TransformResult& w = out->write;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    w.reason = system_reason(errno, FileUse::Write, path);
    w.write_failed = true;
    destroy_encoder(encoder_);
    encoder_ = nullptr;
    return;
  }
  Grid& grid_ = steps_.grid();
  const StepResult r = finish_encoder(encoder_, file, grid_.width, grid_.height, steps_.tables(), grid_.components,
                                      plan_.coding, grid_.arrays, grid_.rows, plan_.comment, markers_, exif_first_);
  encoder_ = nullptr;
  const bool closed = std::fclose(file) == 0;
  if (!r.ok || !closed) {
    w.reason = r.ok ? system_reason(errno, FileUse::Write, path) : r.reason;
    w.write_failed = true;
    return;
  }
  w.ok = w.written = true;
}

}  // namespace

Reason turned_past_room(std::uint32_t width, std::uint32_t height) {
  return reason_of(ReasonCode::TurnedPastRoom, {width, height});
}

// The plan's width and height are left unset: fit_first makes the grid take the size of its one
// cut, and lifts the memory limit in reserve().
GridPlan one_cell_plan(const GridCell& cell, const std::string& comment, CodingMethod coding, CopyOption copy) {
  GridPlan plan;
  plan.cells.push_back(cell);
  plan.fit_first = true;
  plan.comment = comment;
  plan.coding = coding;
  plan.copy = copy;
  return plan;
}

// Blocks until the grid is written or given up. The plan and the user's cancel flag are used by
// reference throughout and must stay alive until it returns.
GridOutcome build_grid(const GridPlan& plan, const std::string& path, const TransformControl& control,
                       const std::function<void(int)>& ready) {
  GridJob job(plan, control, ready);
  return job.run(path);
}

}  // namespace quiltwin
