// SPDX-License-Identifier: GPL-3.0-or-later
// Region arithmetic of a crop or drop on the source's iMCU grid. Pure
// functions, so the rules can be checked without a codec.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "core/vocabulary/operation.h"

namespace quiltwin {

enum TransformKind { TRANSFORM_CROP = 0, TRANSFORM_DROP = 8, TRANSFORM_ROTATE = 16 };

struct RegionRequest {
  TransformKind kind = TRANSFORM_CROP;
  bool region_given = true;
  std::uint32_t region_width = 0;
  RegionCode region_width_code = REGION_UNSET;
  std::uint32_t region_height = 0;
  RegionCode region_height_code = REGION_UNSET;
  std::uint32_t region_x = 0;
  RegionCode region_x_code = REGION_UNSET;
  std::uint32_t region_y = 0;
  RegionCode region_y_code = REGION_UNSET;
  // A drop's own iMCU in pixels (8 for one component): its blocks reach
  // that far past its edge. 0: not known, the drop keeps its whole cells.
  std::uint32_t drop_imcu_w = 0, drop_imcu_h = 0;
  // How far, in pixels, one block reaches in the coarsest component of the
  // base that takes the drop's blocks: a drop flush against a partial edge
  // must cover the base's blocks that far (a grey drop into a colour base
  // feeds only the first component, whose blocks are the smallest). 0: the
  // base's iMCU.
  std::uint32_t drop_need_w = 0, drop_need_h = 0;
};

// Which of the base's blocks a drop must cover, per axis: drop_need_w and
// drop_need_h for a drop of drop_components into a base of those sampling
// factors (max_h and max_v and each component's factors).
struct DropNeed {
  std::uint32_t width, height;
};
DropNeed drop_need(int drop_components, int base_components, const int* base_h, const int* base_v, int base_max_h,
                   int base_max_v);

struct [[nodiscard]] RegionResult {
  bool valid = false;
  std::uint32_t result_width = 0;
  std::uint32_t result_height = 0;
  std::uint32_t x_offset_imcus = 0;
  std::uint32_t y_offset_imcus = 0;
  std::uint32_t drop_width_imcus = 0;
  std::uint32_t drop_height_imcus = 0;
  // Whether a crop must fill a workspace (offset or canvas extension).
  bool needs_workspace = false;
};

// source_* are the source's pixel size; imcu_w, imcu_h its iMCU in pixels.
RegionResult compute_region(const RegionRequest& request, std::uint32_t source_width, std::uint32_t source_height,
                            std::uint32_t imcu_w, std::uint32_t imcu_h);

// The decoder's iMCU rows (imcu_h pixels each), from the top, that a
// crop's output is made of; all of them when it extends the canvas.
// offset_unit: the pixels of one step of the region's offset.
std::uint32_t imcu_rows_needed(const RegionResult& region, std::uint32_t offset_unit, std::uint32_t source_width,
                               std::uint32_t source_height, std::uint32_t imcu_h);

struct SamplingFactors {
  int count = 0;
  int h[10] = {};
  int v[10] = {};
  int max_h = 1;
  int max_v = 1;
  // As an image turned a quarter has them.
  void transpose() {
    std::swap_ranges(std::begin(h), std::end(h), std::begin(v));
    std::swap(max_h, max_v);
  }
  bool operator==(const SamplingFactors& o) const {
    return count == o.count && max_h == o.max_h && max_v == o.max_v && std::equal(std::begin(h), std::end(h), o.h) &&
           std::equal(std::begin(v), std::end(v), o.v);
  }
};

struct SamplingMismatch {
  bool mismatch = false;
  int component = 0;
  int drop_factor = 0, drop_max = 0, source_factor = 0, source_max = 0;
  char axis = 'h';
};

// Every shared component must keep the same ratio to its image's largest
// factors in both images; the first mismatch, horizontal before vertical.
SamplingMismatch check_sampling(const SamplingFactors& source, const SamplingFactors& drop);

}  // namespace quiltwin
