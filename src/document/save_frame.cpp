#include "document/save_frame.h"

#include "transform/jpeg_transform.h"
#include "transform/safe_output.h"

namespace quiltwin {
namespace {

SaveResult failed(const std::string& what) { return {false, with_transform_message(what)}; }

}  // namespace

SaveResult save_frame(const FrameSource& s, AppOptions& options, const std::string& target,
                      const std::string& comment) {
  OutputFile out(target);
  if (!out.ok()) return {false, out.error()};
  const std::string& temp = out.path();
  const int coding = options.coding_method, copy = options.copy_option;
  const bool logo = s.drop_logo != 0, legend = s.drop_legend >= 1 && s.drop_legend <= 3;
  if (!crop_jpeg_file(s.path, temp, s.crop.x_offset, s.crop.y_offset, s.crop.width, s.crop.height,
                      logo || legend ? "" : comment, coding, copy))
    return failed("Cannot cut the frame");
  if (logo && !drop_jpeg_file(temp, drop_image_path(options, 0, s.block_width, s.block_height), temp,
                              REGION_FROM_START, 0, REGION_FROM_END, 0, legend ? "" : comment, coding, copy))
    return failed("Cannot drop the logo");
  if (legend && !drop_jpeg_file(temp, drop_image_path(options, s.drop_legend, s.block_width, s.block_height), temp,
                                REGION_FROM_END, 0, REGION_FROM_END, 0, comment, coding, copy))
    return failed("Cannot drop legend " + std::to_string(s.drop_legend));
  if (!out.commit()) return {false, out.error()};
  return {true, ""};
}

}  // namespace quiltwin
