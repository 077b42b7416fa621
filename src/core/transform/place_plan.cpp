// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/place_plan.h"

#include <array>
#include <limits>

#include "core/transform/rotate.h"

namespace quiltwin {

Seen seen_of(const SourceBlocks& src, bool opened) {
  Seen s;
  s.opened = opened;
  if (!opened) return s;
  s.width = src.width();
  s.height = src.height();
  s.components = src.components();
  s.precision = src.precision();
  s.color = src.color_space();
  s.sampling = src.written_sampling();
  s.file_bytes = src.file_bytes();
  return s;
}

FrameShape shape_of(const SourceBlocks& src, const SourceBlocks::Cut& cut) {
  return {cut.region.result_width, cut.region.result_height, src.components(), src.color_space(),
          src.written_sampling()};
}

// The grid's shape, from the first frame's source and cut.
void PlacePlan::shape_grid(const SourceBlocks& src, const SourceBlocks::Cut& first) {
  Grid& grid_ = steps_.grid();
  grid_.components = src.components();
  grid_.color = src.color_space();
  grid_.precision = src.precision();
  grid_.sampling = src.written_sampling();
  if (transposes(plan_.cells[0].turn)) grid_.sampling.transpose();  // the grid is as its first frame turned
  grid_.width = plan_.width;
  grid_.height = plan_.height;
  if (plan_.fit_first) {  // a refused cut makes no grid; any size does then
    grid_.width = !first.refusal ? first.region.result_width : 1;
    grid_.height = !first.refusal ? first.region.result_height : 1;
  }
  grid_.layout =
      layout_for(grid_.components, grid_.sampling.h, grid_.sampling.v, grid_.width, grid_.height, grid_.precision);
}

// Which cells can be read straight into the grid: those that are placed
// as cut, whose blocks all land, away from every other cell's. Each
// source's header is read for it; a source that reads otherwise later
// fails its cells.
void PlacePlan::plan(const std::vector<GridSource>& sources, const TransformControl& control) {
  const std::size_t n = plan_.cells.size();
  direct_.assign(n, 0);
  if (steps_.alone()) return;
  // The iMCUs of the grid each cell's blocks can reach; none when it
  // cannot be placed. Everything, where that is not known.
  const JDIMENSION all = std::numeric_limits<JDIMENSION>::max();
  std::vector<std::array<JDIMENSION, 4>> reach(n, {0, 0, 0, 0});
  std::vector<char> candidate(n, 0);
  seen_.assign(sources.size(), Seen());
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const GridSource& source = sources[s];
    SourceBlocks src(source.path, control, plan_.copy, plan_.coding);
    seen_[s] = seen_of(src, src.open());
    if (!seen_[s].opened) {
      if (s == 0) {  // no grid
        seen_.clear();
        return;
      }
      continue;
    }
    for (int i : source.cells) {
      const GridCell& cell = plan_.cells[i];
      if (cell.whole_drop) {
        reach[i] = {0, 0, all, all};
        continue;
      }
      const SourceBlocks::Cut cut = src.plan(cell.crop);
      if (i == 0) shape_grid(src, cut);
      if (cut.refusal) continue;
      FrameShape shape = shape_of(src, cut);
      const bool turned = cell.turn != Rotation::None;
      if (turned) {
        // Turned, at most its room, and a drop takes no more iMCUs of a
        // smaller frame.
        shape.width = cell.turn_room_width;
        shape.height = cell.turn_room_height;
        if (transposes(cell.turn)) shape.sampling.transpose();
      }
      const Grid& g = steps_.grid();
      if (i == 0) {  // the grid's top-left corner
        const std::uint64_t w = DCTSIZE * g.sampling.max_h, h = DCTSIZE * g.sampling.max_v;
        reach[i] = {0, 0, static_cast<JDIMENSION>((shape.width + w - 1) / w),
                    static_cast<JDIMENSION>((shape.height + h - 1) / h)};
        continue;
      }
      const Rendered where = steps_.locate(i, shape);
      // With a logo or a legend too: it is taken out of its cell for them.
      candidate[i] = !turned && steps_.lands_whole(shape, where);
      // A turned frame placed by its room that does not land may land as
      // turned and trimmed.
      if (where.lands()) {
        reach[i] = where.imcus;
      } else if (turned) {
        reach[i] = {0, 0, all, all};
      }
    }
  }
  auto meet = [](const std::array<JDIMENSION, 4>& a, const std::array<JDIMENSION, 4>& b) {
    auto overlap = [](JDIMENSION a0, JDIMENSION an, JDIMENSION b0, JDIMENSION bn) {
      return an > 0 && bn > 0 && a0 < b0 + std::uint64_t(bn) && b0 < a0 + std::uint64_t(an);
    };
    return overlap(a[0], a[2], b[0], b[2]) && overlap(a[1], a[3], b[1], b[3]);
  };
  for (std::size_t i = 1; i < n; ++i) {
    bool alone = candidate[i];
    for (std::size_t j = 0; j < n && alone; ++j) alone = j == i || !meet(reach[i], reach[j]);
    direct_[i] = alone;
  }
}

// Whether source s opens as it did when the cells' places were planned.
bool PlacePlan::as_seen(std::size_t s, const SourceBlocks& src) const {
  return seen_.empty() || seen_of(src, src.open_result().ok) == seen_[s];
}

}  // namespace quiltwin
