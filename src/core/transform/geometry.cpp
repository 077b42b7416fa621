// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/geometry.h"

#include <algorithm>

namespace quiltwin {
namespace {

// Tests one axis; fills size when it was not given. All comparisons unsigned.
[[nodiscard]] bool axis_valid(TransformKind kind, std::uint32_t source, std::uint32_t& size, RegionCode size_code,
                              std::uint32_t offset) {
  if (size_code != REGION_UNSET) {
    if (source >= size) return !(offset >= source || size == 0 || offset > source - size);
    // Region larger than the source: only a crop may extend the canvas.
    return !(kind != TRANSFORM_CROP || offset >= size || offset > size - source);
  }
  if (offset >= source) return false;
  size = source - offset;
  return true;
}

std::uint32_t offset_from_start(std::uint32_t source, std::uint32_t size, std::uint32_t offset, RegionCode code) {
  if (code != REGION_FROM_END) return offset;
  return size > source ? size - offset - source : source - offset - size;
}

struct AxisPlacement {
  std::uint32_t result;
  std::uint32_t offset_imcus;
  std::uint32_t drop_imcus;
};

AxisPlacement place_axis(TransformKind kind, std::uint32_t source, std::uint32_t size, std::uint32_t x,
                         std::uint32_t cell, std::uint32_t drop_cell, std::uint32_t need) {
  AxisPlacement p{source, 0, 0};
  if (kind == TRANSFORM_DROP) {
    // Move right/down onto the grid and keep the whole cells that still fit.
    const std::uint32_t gap = (cell - 1) - ((x + cell - 1) % cell);
    const bool to_edge = std::uint64_t(x) + size >= source;
    x += gap;
    p.drop_imcus = gap < size ? (size - gap) / cell : 0;
    // A drop that reaches a partial edge cell fills it too, so that it sits
    // flush against that edge, losing only what lies beyond it; as far as
    // its own blocks reach.
    // (The drop's blocks are taken from its start, and its pixels then
    // reach the edge, so none of its padding lands inside the base.)
    // Only the base's real blocks are pasted: the drop must reach as far
    // as those of the coarsest component it feeds (need).
    const std::uint64_t source_cells = (std::uint64_t(source) + cell - 1) / cell;
    if (to_edge && source % cell != 0 && gap < size && x / cell < source_cells && drop_cell) {
      if (need == 0) need = cell;
      const std::uint64_t reach = (std::uint64_t(size) + drop_cell - 1) / drop_cell * drop_cell;
      const std::uint64_t needed = (std::uint64_t(source) + need - 1) / need * need - x;
      if (needed <= reach) p.drop_imcus = static_cast<std::uint32_t>(source_cells - x / cell);
    }
  } else {
    // Move left/up onto the grid and grow so the region stays covered.
    p.result = size > source ? size : size + (x % cell);
  }
  p.offset_imcus = x / cell;
  return p;
}

}  // namespace

RegionResult compute_region(const RegionRequest& rq, std::uint32_t source_width, std::uint32_t source_height,
                            std::uint32_t imcu_w, std::uint32_t imcu_h) {
  RegionResult r;
  r.result_width = source_width;
  r.result_height = source_height;
  if (!rq.region_given) {
    r.valid = true;
    return r;
  }
  std::uint32_t width = rq.region_width, height = rq.region_height;
  std::uint32_t x = rq.region_x_code == REGION_UNSET ? 0 : rq.region_x;
  std::uint32_t y = rq.region_y_code == REGION_UNSET ? 0 : rq.region_y;
  if (!axis_valid(rq.kind, source_width, width, rq.region_width_code, x) ||
      !axis_valid(rq.kind, source_height, height, rq.region_height_code, y))
    return r;
  x = offset_from_start(source_width, width, x, rq.region_x_code);
  y = offset_from_start(source_height, height, y, rq.region_y_code);

  AxisPlacement px = place_axis(rq.kind, source_width, width, x, imcu_w, rq.drop_imcu_w, rq.drop_need_w);
  AxisPlacement py = place_axis(rq.kind, source_height, height, y, imcu_h, rq.drop_imcu_h, rq.drop_need_h);
  r.valid = true;
  r.result_width = px.result;
  r.result_height = py.result;
  r.x_offset_imcus = px.offset_imcus;
  r.y_offset_imcus = py.offset_imcus;
  r.drop_width_imcus = px.drop_imcus;
  r.drop_height_imcus = py.drop_imcus;
  r.needs_workspace = rq.kind == TRANSFORM_CROP && (r.x_offset_imcus != 0 || r.y_offset_imcus != 0 ||
                                                    r.result_width > source_width || r.result_height > source_height);
  return r;
}

std::uint32_t imcu_rows_needed(const RegionResult& r, std::uint32_t offset_unit, std::uint32_t source_width,
                               std::uint32_t source_height, std::uint32_t imcu_h) {
  if (r.result_width > source_width || r.result_height > source_height) return (source_height + imcu_h - 1) / imcu_h;
  const std::uint64_t bottom = std::uint64_t(r.y_offset_imcus) * offset_unit + r.result_height;
  return static_cast<std::uint32_t>((bottom + imcu_h - 1) / imcu_h);
}

DropNeed drop_need(int drop_components, int base_components, const int* base_h, const int* base_v, int base_max_h,
                   int base_max_v) {
  // The components fed: a single-component drop feeds only the first.
  const int fed = base_components == 1 ? 1 : std::min(drop_components, base_components);
  if (base_components == 1) return {8, 8};
  int min_h = base_max_h, min_v = base_max_v;
  for (int i = 0; i < fed; ++i) {
    min_h = std::min(min_h, std::max(1, base_h[i]));
    min_v = std::min(min_v, std::max(1, base_v[i]));
  }
  return {static_cast<std::uint32_t>(8 * base_max_h / min_h), static_cast<std::uint32_t>(8 * base_max_v / min_v)};
}

SamplingMismatch check_sampling(const SamplingFactors& src, const SamplingFactors& drop) {
  SamplingMismatch m;
  for (int i = 0; i < src.count && i < drop.count; ++i) {
    if (drop.h[i] * src.max_h != src.h[i] * drop.max_h)
      return {true, i, drop.h[i], drop.max_h, src.h[i], src.max_h, 'h'};
    if (drop.v[i] * src.max_v != src.v[i] * drop.max_v)
      return {true, i, drop.v[i], drop.max_v, src.v[i], src.max_v, 'v'};
  }
  return m;
}

}  // namespace quiltwin
