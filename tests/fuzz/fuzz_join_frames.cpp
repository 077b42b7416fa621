// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include "core/app/app_options.h"
#include "core/project/join.h"
#include "core/transform/rotate.h"
#include "fuzz_join_support.h"
#include "support/join_reference.h"
#include "support/jpeg_fixtures.h"

using namespace quiltwin;

// The one-pass join with arbitrary frames, on or off the block grid, inside
// their photos or past them, against the frame-by-frame procedure: the
// same report and the same bytes. The photos are made once (4:2:0, 4:2:2,
// 4:4:4, grey, odd sizes, with a logo and legend); the input is the
// geometry. Byte 0: columns, rows, spacing and coding; then 9 bytes a
// frame: photo, width, height, x and y (two bytes each, little end first
// only partly used; bits 1-3 of the height's second byte: the turn that
// joins the frame upright, as an orientation tag less one), logo and legend.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string folder = fuzz::scratch("frames");
  static const std::vector<std::string> photos = [] {
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/drop").c_str(), 0700);
    const testing::JpegSpec specs[] = {
        testing::sized(160, 120, 3, 2, 2, 1), testing::sized(150, 101, 3, 2, 2, 2), testing::sized(96, 80, 3, 2, 1, 3),
        testing::sized(77, 61, 3, 1, 1, 4),   testing::sized(120, 90, 1, 1, 1, 5),
    };
    std::vector<std::string> paths;
    for (const testing::JpegSpec& s : specs) {
      paths.push_back(folder + "/p" + std::to_string(paths.size()) + ".jpg");
      testing::write_file(paths.back(), testing::make_jpeg(s));
    }
    testing::write_file(folder + "/drop/logo_2x2.jpg", testing::make_jpeg(testing::sized(32, 16, 3, 2, 2, 7)));
    testing::write_file(folder + "/drop/legend1_2x2.jpg", testing::make_jpeg(testing::sized(16, 16, 3, 2, 2, 8)));
    testing::write_file(folder + "/drop/logo_1x1.jpg", testing::make_jpeg(testing::sized(8, 8, 3, 1, 1, 9)));
    return paths;
  }();
  FrameList list;
  for (std::size_t at = 1; at + 9 <= size && list.count < FrameList::kCapacity; at += 9) {
    const std::uint8_t* f = data + at;
    Frame e;
    e.source_path = photos[f[0] % photos.size()];
    e.title = "f" + std::to_string(list.count + 1);
    e.crop = {1 + (f[1] | (f[2] & 1) << 8), 1 + (f[3] | (f[4] & 1) << 8), f[5] | (f[6] & 1) << 8, f[7]};
    e.block_width = e.block_height = 16;
    e.drop_logo = f[8] & 1;
    e.drop_legend = (f[8] >> 1) % 3;
    e.upright = rotation_for_orientation(1 + (f[4] >> 1) % 8);
    if (!add_frame(list, e)) break;
  }
  ProjectLayout layout;
  layout.columns = 1 + (data[0] & 3);
  layout.rows = 1 + ((data[0] >> 2) & 1);
  layout.h_spacing = 3 * ((data[0] >> 3) & 3);
  layout.v_spacing = 8 * ((data[0] >> 5) & 1);
  layout.comment = "c";
  AppOptions options;
  options.coding_method = (data[0] >> 6) % 3;
  build_drop_image_paths(options, folder);
  const std::string ref = folder + "/reference.jpg", out = folder + "/one-pass.jpg";
  const TransformControl control = fuzz::small_limits();
  const JoinReport a = testing::join_frame_by_frame(list, layout, render_options(options), ref, control);
  const JoinReport b = join_project(list, layout, render_options(options), out, {}, control);
  fuzz::expect_same_join(a, b, ref, out);
  return 0;
}
