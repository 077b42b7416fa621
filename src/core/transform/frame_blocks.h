// Frames as blocks in memory, made as the file operations would make them:
// a source read once for all of its frames, each frame cut from it, a drop
// image read once for every frame it goes into, and drops into a frame.
// What the chain of files would hold, each step failing where the file
// operation would fail and with its message. For the one-pass join.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/transform/error_mgr.h"
#include "core/transform/geometry.h"
#include "core/transform/partial_source.h"
#include "core/transform/range_check.h"
#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

// Leaves new elements as they come, for blocks that are written over at
// once: no pass that zeroes them first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  explicit UninitializedAllocator(const UninitializedAllocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// One component's blocks, row by row. A frame's rows may hold more blocks
// than it has, and there may be more rows (its iMCUs' padding, always
// zero), so that the encoder can take the plane as it is.
struct Plane {
  JDIMENSION width = 0, height = 0;  // its blocks
  JDIMENSION stride = 0, held = 0;   // blocks a row holds, rows held
  std::vector<JCOEF, UninitializedAllocator<JCOEF>> coef;
  // All zero, or (zero false) for blocks the caller writes every one of;
  // the padding is zero either way.
  void resize(JDIMENSION w, JDIMENSION h, bool zero = true, JDIMENSION h_pad = 1, JDIMENSION v_pad = 1) {
    width = w;
    height = h;
    stride = (w + h_pad - 1) / h_pad * h_pad;
    held = (h + v_pad - 1) / v_pad * v_pad;
    if (zero) {
      coef.assign(std::size_t(stride) * held * DCTSIZE2, 0);
      return;
    }
    coef.resize(std::size_t(stride) * held * DCTSIZE2);
    if (stride > width)
      for (JDIMENSION r = 0; r < height; ++r)
        std::fill(at(r, width), at(r, 0) + std::size_t(stride) * DCTSIZE2, JCOEF(0));
    std::fill(at(height, 0), coef.data() + coef.size(), JCOEF(0));
  }
  JCOEF* at(JDIMENSION r, JDIMENSION c) { return coef.data() + (std::size_t(r) * stride + c) * DCTSIZE2; }
  const JCOEF* block(JDIMENSION r, JDIMENSION c) const {
    return coef.data() + (std::size_t(r) * stride + c) * DCTSIZE2;
  }
  JBLOCKROW row(JDIMENSION r) { return reinterpret_cast<JBLOCKROW>(at(r, 0)); }
};

// The quantization tables of an image by slot, and each component's slot.
struct Tables {
  UINT16 q[NUM_QUANT_TBLS][DCTSIZE2] = {};
  int slot[MAX_COMPONENTS] = {};
  const UINT16* of(int ci) const { return q[slot[ci]]; }
};

// Per component and coefficient, the largest magnitude among some blocks.
struct Magnitudes {
  std::int32_t m[MAX_COMPONENTS][DCTSIZE2] = {};
  void add(int ci, const JCOEF* coef) {
    for (int k = 0; k < DCTSIZE2; ++k) m[ci][k] = std::max<std::int32_t>(m[ci][k], std::abs(coef[k]));
  }
};

// An image as a file this engine wrote would hold it: its real blocks (the
// encoder makes the dummy blocks at the edges), the sampling it writes (1x1
// for one component).
struct BlockImage {
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  int precision = 8;
  JDIMENSION width = 0, height = 0;
  SamplingFactors sampling;
  Tables tables;
  std::vector<Plane> planes;
  BlockLayout layout() const { return layout_for(components, sampling.h, sampling.v, width, height, precision); }
  JDIMENSION imcu_width() const { return DCTSIZE * sampling.max_h; }
  JDIMENSION imcu_height() const { return DCTSIZE * sampling.max_v; }
  std::uint64_t bytes() const;
};

// The result of a step: ok, or why not, as the file operation reports it.
struct [[nodiscard]] StepResult {
  bool ok = false;
  std::string message;          // the error, else the first warning
  long long damaged_at = -1;    // where the source's first damage was met
  std::string warning;          // made all the same, with this warning
  bool pasted_nothing = false;  // a drop that covered no whole block group
};

// A source read once for several frames, as a crop reads it: the whole
// file, keeping the blocks down to the deepest frame's. A frame is given
// only when its rows are sound (see frame_verdict).
class SourceBlocks {
 public:
  // what: the file's name in messages ("source", "base").
  SourceBlocks(const std::string& path, const TransformControl& control, CopyOption copy, int coding,
               const char* what = "source");
  ~SourceBlocks();
  SourceBlocks(const SourceBlocks&) = delete;
  SourceBlocks& operator=(const SourceBlocks&) = delete;

  // Opens the file and reads its header; false with the message when that
  // fails (every frame fails with it).
  [[nodiscard]] bool open();
  const StepResult& open_result() const { return opened_; }

  // After open(): what a crop of the rectangle gives (its region, or why
  // none), and the bytes its blocks take.
  struct Cut {
    std::string refusal;  // the crop cannot be made; everything else unset
    RegionResult region;
    JDIMENSION rows = 0;  // iMCU rows of the source it needs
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

  // Reads the blocks the planned cuts need, all in one read.
  void read(const std::vector<Cut>& cuts);
  // The read met an error: every cut fails with it.
  [[nodiscard]] bool read_failed() const { return read_failed_; }

  // The frame cut n of those read gives, as a crop's output file would hold
  // it, or why it cannot be made. After read(); once for each cut.
  StepResult cut(std::size_t n, BlockImage* out);

  // The saved markers, as a whole read keeps them; the Exif block first
  // when it is the source's first.
  struct Saved {
    int code;
    std::vector<JOCTET> data;
  };
  const std::vector<Saved>& markers() const { return markers_; }

  // The encoder set up from this source as the crop's would be (parameters
  // copied, one component sampled 1x1), or null when that fails; owned by
  // the caller from then on, to be destroyed with finish_encoder.
  struct Encoder;
  Encoder* take_encoder();

 private:
  Codec* codec_;
  int coding_;
  StepResult opened_;
  std::uint64_t bytes_ = 0;
  long long file_bytes_ = 0;
  bool multi_scan_ = false;
  struct {
    JDIMENSION width, height;
    int components, precision;
  } header_ = {};
  std::vector<Saved> markers_;
  // What the read gave.
  bool read_failed_ = false;
  std::string read_error_;
  long long error_damaged_at_ = -1;
  int end_mismatch_ = -1;      // first_mismatched_table after the read
  std::string encoder_error_;  // the crop's encoder set-up failed so
  std::string finish_error_;   // the encoder would fail so when writing
  Encoder* encoder_ = nullptr;
  // The cuts read for; with banded_, the frames the decoder's bands went
  // into, and where each source row goes in them.
  struct Target;
  std::vector<Cut> cuts_;
  bool banded_ = false;
  std::vector<Target> targets_;
  static void take_band(void* context, int ci, JDIMENSION start_row, JDIMENSION rows, JBLOCKARRAY band);
};

// A drop image read once, for every frame it goes into.
struct DropImage {
  std::string open_error;  // opening or the header: the drop fails with it first
  std::string read_error;  // reading its blocks: the drop fails with it after the checks of its place
  long warnings = 0;
  std::string first_warning;
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  JDIMENSION width = 0, height = 0;
  SamplingFactors sampling;  // as the decoder has it
  std::uint64_t bytes = 0;   // of its decoder's arrays
  long long file_bytes = 0;
  // Each component's table, where it has one.
  bool has_table[MAX_COMPONENTS] = {};
  UINT16 tables[MAX_COMPONENTS][DCTSIZE2] = {};
  const UINT16* latched(int ci) const { return has_table[ci] ? tables[ci] : nullptr; }
  // The decoder's arrays: every row it holds (the dummy rows of the last
  // iMCU row too, which a rescale covers), the real blocks of each.
  std::vector<Plane> planes;
};

DropImage read_drop_image(const std::string& path, const TransformControl& control);

// Where a drop lands in its base, or why the drop is refused before any
// block is read: its place, then (when a whole iMCU of it lands) the colour
// spaces and the sampling, as the file operation checks them. The base's
// iMCU follows from its sampling.
struct DropPlacement {
  RegionResult region;
  std::string refusal;
  [[nodiscard]] bool pasted() const { return region.valid && region.drop_width_imcus && region.drop_height_imcus; }
};
DropPlacement place_drop(JDIMENSION base_width, JDIMENSION base_height, const SamplingFactors& base_sampling,
                         J_COLOR_SPACE base_color, JDIMENSION width, JDIMENSION height, const SamplingFactors& sampling,
                         J_COLOR_SPACE color, const DropPosition& position);

// Drops the image into frame at the position, as a drop of their files
// would; on failure frame is left as it was. whole: the frame is a whole
// source not yet range-checked, and the drop image's damage is a warning.
StepResult drop_into(BlockImage* frame, const DropImage& drop, const DropPosition& position, int coding,
                     bool whole = false);

// The message of a range fault in blocks held in memory, or "" when every
// coefficient is one the coding can carry.
std::string range_fault(const BlockImage& image, int coding);

// The encoder an output is finally written with.
struct SourceBlocks::Encoder {
  jpeg_compress_struct cinfo;
  TransformErrorMgr err;
  std::string message;
  bool created = false;
  bool write_JFIF_header = false, write_Adobe_marker = false;  // as its colour space has them
  // The arrays it writes and their rows, which it is given directly.
  jvirt_barray_ptr* arrays = nullptr;
  const JBLOCKARRAY* rows = nullptr;
  int count = 0;
};

// Writes arrays (of the size and tables given; every row of each in rows)
// through the encoder to file, with the comment and markers; destroys the
// encoder.
StepResult finish_encoder(SourceBlocks::Encoder* encoder, FILE* file, JDIMENSION width, JDIMENSION height,
                          const Tables& tables, int components, int coding, jvirt_barray_ptr* arrays,
                          const JBLOCKARRAY* rows, const std::string& comment,
                          const std::vector<SourceBlocks::Saved>& markers, bool exif_first);
void destroy_encoder(SourceBlocks::Encoder* encoder);

}  // namespace quiltwin
