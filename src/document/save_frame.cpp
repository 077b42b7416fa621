/*
 * Cuts a frame out of a photo's file and pastes the logo and legend onto it, all in one temporary
 * file. Crop, logo and legend run in that order, the later ones reading and rewriting the same
 * file, and the commit comes last; a failing step returns before it.
 */
#include "document/save_frame.h"

#include "transform/safe_output.h"

namespace quiltwin {

SaveResult save_frame(const FrameSource& s, AppOptions& options, const std::string& target,
                      const std::string& comment, const TransformControl& control) {
  OutputFile out(target);
  if (!out.ok()) return {false, out.error()};
  const std::string& temp = out.path();
  TransformControl step = control;  // the steps write our new file; its commit syncs
  step.sync_output = false;
  const int coding = options.coding_method, copy = options.copy_option;
  // A legend number outside 1 to 3 counts as none.
  const bool logo = s.drop_logo != 0, legend = s.drop_legend >= 1 && s.drop_legend <= 3;
  // With both a logo and a legend, the crop and logo steps pass an empty comment and the legend
  // step writes it.
  TransformResult r = crop_jpeg_file(s.path, temp, s.crop.x_offset, s.crop.y_offset, s.crop.width, s.crop.height,
                                     logo || legend ? "" : comment, coding, copy, step);
  if (!r) return {false, with_message("Cannot cut the frame", r)};
  if (logo) {
    r = drop_jpeg_file(temp, drop_image_path(options, 0, s.block_width, s.block_height), temp, REGION_FROM_START, 0,
                       REGION_FROM_END, 0, legend ? "" : comment, coding, copy, step);
    if (!r) return {false, with_message("Cannot drop the logo", r)};
  }
  if (legend) {
    r = drop_jpeg_file(temp, drop_image_path(options, s.drop_legend, s.block_width, s.block_height), temp,
                       REGION_FROM_END, 0, REGION_FROM_END, 0, comment, coding, copy, step);
    if (!r) return {false, with_message("Cannot drop legend " + std::to_string(s.drop_legend), r)};
  }
  if (!out.commit()) return {false, out.error()};
  return {true, ""};
}

}  // namespace quiltwin
