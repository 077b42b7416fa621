// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "core/app/app_options.h"
#include "core/project/join.h"
#include "fuzz_support.h"

using namespace quiltwin;

// Byte 0: coding, copy option and layout; bytes 1-4: lengths of the first
// two files; then three source files. Frames: each file whole and a corner
// of the first, with a logo for the last.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static const std::string out = fuzz::scratch("join-out.jpg");
  static const std::string files[3] = {fuzz::scratch("join-a.jpg"), fuzz::scratch("join-b.jpg"),
                                       fuzz::scratch("join-c.jpg")};
  fuzz::put_three_files(data, size, files);
  FrameList list;
  for (int i = 0; i < 4; ++i) {
    Frame e;
    e.source_path = files[i % 3];
    e.title = "f";
    e.crop = i == 3 ? CropRect{24, 16, 8, 8} : CropRect{64, 64, 0, 0};
    e.block_width = e.block_height = 16;
    e.drop_logo = i == 3;
    if (!add_frame(list, e)) break;
  }
  ProjectLayout layout;
  layout.columns = 1 + (data[0] & 3);
  layout.h_spacing = layout.v_spacing = 8 * ((data[0] >> 2) & 1);
  AppOptions options;
  options.coding_method = (data[0] >> 3) % 3;
  options.copy_option = (data[0] >> 5) % 3;
  build_drop_image_paths(options, "/nonexistent");
  fuzz::put(out, fuzz::sentinel().data(), fuzz::sentinel().size());
  const JoinReport r = join_project(list, layout, render_options(options), out, {}, fuzz::small_limits());
  fuzz::check_output(r.written, out, fuzz::sentinel());
  return 0;
}
