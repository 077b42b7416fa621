// SPDX-License-Identifier: GPL-3.0-or-later
// Sources read once for all of their frames, each frame cut from them in
// memory as a crop of the file would cut it, failing where the crop would
// fail and with its message.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/transform/block_encoder.h"
#include "core/transform/blocks.h"
#include "core/transform/geometry.h"
#include "core/vocabulary/crop_rect.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

// A source read once for several frames, as a crop reads it: the whole
// file, keeping the blocks down to the deepest frame's. A frame is given
// only when its rows are sound (see frame_verdict).
class SourceBlocks {
 public:
  SourceBlocks(const std::string& path, const TransformControl& control, CopyOption copy, int coding);
  ~SourceBlocks();
  SourceBlocks(const SourceBlocks&) = delete;
  SourceBlocks& operator=(const SourceBlocks&) = delete;

  // Before open(): markers that the copy option leaves out still give the
  // frames their orientation tag (an Exif block that holds it alone), so
  // that a frame of a photo stored turned shows as framed.
  void keep_orientation() { keep_orientation_ = true; }

  // Opens the file and reads its header; false with the reason when that
  // fails (every frame fails with it).
  [[nodiscard]] bool open();
  const StepResult& open_result() const { return opened_; }

  // After open(): what a crop of the rectangle gives (its region, or why
  // none), and the bytes its blocks take.
  struct Cut {
    Reason refusal;  // the crop cannot be made; everything else unset
    RegionResult region;
    JDIMENSION top = 0, rows = 0;  // iMCU rows of the source it needs: [top, rows)
    std::uint64_t bytes = 0;
    bool whole_drop = false;  // see plan_whole_drop
  };
  Cut plan(const CropRect& rect) const;
  // The whole source as a drop into it takes it, with the blocks and file
  // of the image dropped in: its damage a warning, its range checked only
  // once the drop is in.
  Cut plan_whole_drop(std::uint64_t drop_bytes, long long drop_file_bytes) const;

  // The codec's own objects; public for the functions that drive it.
  struct Codec;

  // Bytes of all the source's blocks, and the file's.
  std::uint64_t bytes() const { return bytes_; }
  long long file_bytes() const { return file_bytes_; }
  JDIMENSION width() const;
  JDIMENSION height() const;
  int components() const;
  J_COLOR_SPACE color_space() const;
  int precision() const;
  SamplingFactors written_sampling() const;  // a frame's: 1x1 for one component
  // Of several scans: the codec holds all its blocks while it reads.
  [[nodiscard]] bool multi_scan() const { return multi_scan_; }

  // Where a cut's blocks may go instead of planes of its own: row r of
  // component ci at rows[ci][r] + col[ci], every block there zero before
  // the read. Unset (rows[0] null): planes of its own.
  struct Destination {
    JBLOCKROW* rows[MAX_COMPONENTS] = {};
    JDIMENSION col[MAX_COMPONENTS] = {};
  };

  // Reads the blocks the planned cuts need, all in one read; cut n into
  // into[n] where given and the read allows (see direct).
  void read(const std::vector<Cut>& cuts, const std::vector<Destination>& into = {});
  // Whether cut n's blocks went to its destination: its frame from cut()
  // then has its planes' sizes alone, and when the cut fails the blocks
  // there are what the read left.
  [[nodiscard]] bool direct(std::size_t n) const;
  // The read met an error: every cut fails with it.
  [[nodiscard]] bool read_failed() const { return read_failed_; }

  // The frame cut n of those read gives, as a crop's output file would hold
  // it, or why it cannot be made. After read(); once for each cut.
  StepResult cut(std::size_t n, BlockImage* out) { return cut(n, out, nullptr); }
  // Whether cut n is the codec's own arrays as they are: the whole image
  // of a source of several scans, which the codec holds whole. Such a cut
  // can lend them (cut_lent) instead of copying its blocks.
  [[nodiscard]] bool lends(std::size_t n) const;
  // As cut, for a cut that lends: out gets the frame's shape and tables and
  // planes without blocks, rows[ci] every row of component ci's array in
  // the codec, which live as long as this object.
  StepResult cut_lent(std::size_t n, BlockImage* out, std::vector<JBLOCKROW>* rows) { return cut(n, out, rows); }

  // The saved markers, as a whole read keeps them; the Exif block first
  // when it is the source's first.
  using Saved = SavedMarker;
  const std::vector<Saved>& markers() const { return markers_; }

  // The encoder set up from this source as the crop's would be (parameters
  // copied, one component sampled 1x1), or null when that fails; owned by
  // the caller from then on, to be destroyed with finish_encoder.
  using Encoder = BlockEncoder;
  Encoder* take_encoder();

 private:
  Codec* codec_;
  int coding_;
  StepResult opened_;
  std::uint64_t bytes_ = 0;
  long long file_bytes_ = 0;
  bool multi_scan_ = false;
  bool ac_bounded_ = false;  // its tables keep every AC value within range
  int largest_dc_ = -1;      // of every block the bands gave, or -1 when not known
  struct {
    JDIMENSION width, height;
    int components, precision;
  } header_ = {};
  std::vector<Saved> markers_;
  bool keep_orientation_ = false;
  // What the read gave.
  bool read_failed_ = false;
  Reason read_error_;
  long long error_damaged_at_ = -1;
  int end_mismatch_ = -1;  // first_mismatched_table after the read
  Reason encoder_error_;   // the crop's encoder set-up failed so
  Reason finish_error_;    // the encoder would fail so when writing
  Encoder* encoder_ = nullptr;
  // The cuts read for; with banded_, the frames the decoder's bands went
  // into (or, from a source of several scans, the bands of the codec's
  // arrays once read), and where each source row goes in them.
  struct Target;
  StepResult cut(std::size_t n, BlockImage* out, std::vector<JBLOCKROW>* lent);
  std::vector<Cut> cuts_;
  bool banded_ = false;
  std::vector<Target> targets_;
  static void take_band(void* context, int ci, JDIMENSION start_row, JDIMENSION rows, JBLOCKARRAY band);
  // read's steps, in their order.
  JDIMENSION plan_bands(const std::vector<Cut>& cuts, const std::vector<Destination>& into);
  void read_blocks(const std::vector<Cut>& cuts, JDIMENSION deepest);
  void hand_over_arrays(JDIMENSION deepest);
  void zero_rows_not_given();
  void save_markers();
  void set_up_writing();
};

}  // namespace quiltwin
