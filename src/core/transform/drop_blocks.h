// SPDX-License-Identifier: GPL-3.0-or-later
// Drops into frames held in memory, as a drop of their files would make
// them: a drop image read once for every frame it goes into, where it
// lands, and the drop itself, each failing where the file drop would fail
// and with its message.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/transform/blocks.h"
#include "core/transform/geometry.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

// A drop image read once, for every frame it goes into.
struct DropImage {
  Reason open_error;  // opening or the header: the drop fails with it first
  Reason read_error;  // reading its blocks: the drop fails with it after the checks of its place
  long warnings = 0;
  Reason first_warning;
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

// turn: the image read as a lossless turn of its file with trimming would
// make it (a logo for a frame of a photo stored turned, which shows it
// upright); one that cannot be turned fails to open. Its declared size is
// held to the control's limit (and to the guard against small files
// declaring huge images) once its header is read, before any block is.
DropImage read_drop_image(const std::string& path, const TransformControl& control, Rotation turn = Rotation::None);

// Drop images read once for a whole run, shared by its operations.
class DropCache {
 public:
  // The image read (the first time: with that control's limits).
  const DropImage& get(const std::string& path, Rotation turn, const TransformControl& control);

 private:
  struct Entry {
    std::once_flag once;
    DropImage image;
  };
  std::mutex mutex_;
  std::map<std::pair<std::string, Rotation>, std::unique_ptr<Entry>> images_;
};

// Why a drop image that has to be turned could not be.
Reason drop_turn_refusal(const std::string& path);

// The largest drop image file turned in memory.
constexpr long long kMaxDropFileBytes = 64LL << 20;

// Where a drop lands in its base, or why the drop is refused before any
// block is read: its place, then (when a whole iMCU of it lands) the colour
// spaces and the sampling, as the file operation checks them. The base's
// iMCU follows from its sampling.
struct DropPlacement {
  RegionResult region;
  Reason refusal;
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

}  // namespace quiltwin
