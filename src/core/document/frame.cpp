#include "core/document/frame.h"

#include <sys/stat.h>

#include "core/files/safe_output.h"
#include "core/transform/grid.h"

namespace quiltwin {

std::string DropImages::path(int index, int block_width, int block_height) const {
  std::string p = templates[index];
  // The template ends in "_?x?.jpg".
  if (p.size() >= 7) {
    p[p.size() - 7] = static_cast<char>('0' + block_width / 8);
    p[p.size() - 5] = static_cast<char>('0' + block_height / 8);
  }
  struct stat st;
  if (shipped.empty() || stat(folder_of(p).c_str(), &st) == 0) return p;
  const std::string name = p.substr(p.find_last_of('/') + 1);
  for (const std::string& folder : shipped)
    if (stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return folder + "/" + name;
  return p;  // missing: the message names what the user would provide
}

CropRect align_to_blocks(const CropRect& r, int block_width, int block_height) {
  const int dx = block_width > 0 ? r.x_offset % block_width : 0;
  const int dy = block_height > 0 ? r.y_offset % block_height : 0;
  return {r.width + dx, r.height + dy, r.x_offset - dx, r.y_offset - dy};
}

GridCell grid_cell(const Frame& f, const RenderOptions& o) {
  GridCell cell;
  cell.source_path = f.source_path;
  cell.crop = f.crop;
  if (f.drop_logo) cell.logo_path = o.drops.path(0, f.block_width, f.block_height);
  if (f.drop_legend >= 1 && f.drop_legend <= 3)
    cell.legend_path = o.drops.path(f.drop_legend, f.block_width, f.block_height);
  return cell;
}

RenderResult render_frame(const Frame& f, const RenderOptions& o, const std::string& path, const std::string& comment,
                          const TransformControl& control) {
  // The crop and the drops in memory, the frame written once: the grid of
  // one cell as large as the frame.
  const GridCell cell = grid_cell(f, o);
  GridPlan plan = one_cell_plan(cell, comment, o.coding, o.copy);
  plan.keep_orientation = o.keep_orientation;
  RenderResult r;
  r.logo_asked = !cell.logo_path.empty();
  r.legend_asked = !cell.legend_path.empty();
  GridOutcome g = build_grid(plan, path, control);
  if (g.refused || g.cancelled) {
    r.crop.message = g.message;
    r.failure = with_message("Cannot cut the frame", r.crop);
    return r;
  }
  CellOutcome& c = g.cells[0];
  r.crop = c.crop;
  r.logo = c.logo;
  r.legend = c.legend;
  if (!r.crop || !g.made) {
    r.failure = with_message("Cannot cut the frame", r.crop ? c.placement : r.crop);
    return r;
  }
  if (!g.write) {
    r.crop = g.write;
    r.failure = with_message("Cannot cut the frame", r.crop);
    return r;
  }
  if (r.logo_asked && !r.logo) r.failure = with_message("Cannot drop the logo", r.logo);
  if (r.legend_asked && !r.legend && r.failure.empty())
    r.failure = with_message("Cannot drop legend " + std::to_string(f.drop_legend), r.legend);
  return r;
}

SaveResult save_frame(const Frame& frame, const RenderOptions& options, const std::string& target,
                      const std::string& comment, const TransformControl& control) {
  OutputFile out(target);
  if (!out.ok()) return {false, out.error()};
  TransformControl step = control;  // the steps write our new file; its commit syncs
  step.sync_output = false;
  const RenderResult r = render_frame(frame, options, out.path(), comment, step);
  if (!r) return {false, r.failure};
  if (!out.commit(true, control.keep_date)) return {false, out.error()};
  return {true, ""};
}

}  // namespace quiltwin
