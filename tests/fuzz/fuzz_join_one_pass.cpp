// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <algorithm>

#include "core/app/app_options.h"
#include "core/project/join.h"
#include "fuzz_join_support.h"
#include "support/join_reference.h"
#include "support/said.h"

using quiltwin::testing::said;

using namespace quiltwin;

namespace {

bool about_memory(const JoinReport& r) {
  const std::string text = said(r) + describe_failures(r);
  for (const char* word : {"more than the limit", "decompression bomb", "Insufficient memory", "memory"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

// The one-pass join against the frame-by-frame procedure on the same files:
// the same report and the same bytes, unless memory decided (the two
// budget differently). Input as for the join target: byte 0 coding, copy
// option and layout; bytes 1-4 lengths of the first two files; then three
// files, the third also the logo and legend.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static const std::string folder = fuzz::scratch("one-pass");
  static const bool made = mkdir(folder.c_str(), 0700) == 0 && mkdir((folder + "/drop").c_str(), 0700) == 0;
  (void)made;
  const std::string files[3] = {folder + "/a.jpg", folder + "/b.jpg", folder + "/c.jpg"};
  const fuzz::Span logo = fuzz::put_three_files(data, size, files)[2];
  for (const char* name : {"/drop/logo_2x2.jpg", "/drop/logo_1x1.jpg", "/drop/legend1_2x2.jpg"})
    fuzz::put(folder + name, logo.data, logo.size);
  struct Shape {
    int file;
    CropRect crop;
    int logo, legend, block;
  };
  const Shape shapes[] = {
      {0, {64, 64, 0, 0}, 0, 0, 16}, {1, {48, 32, 16, 16}, 0, 0, 16}, {2, {64, 64, 0, 0}, 0, 1, 16},
      {0, {24, 16, 8, 8}, 1, 0, 16}, {1, {64, 64, 0, 0}, 1, 1, 16},   {2, {32, 48, 16, 8}, 1, 0, 8},
  };
  FrameList list;
  for (const Shape& s : shapes) {
    Frame e;
    e.source_path = files[s.file];
    e.title = "f";
    e.crop = s.crop;
    e.block_width = e.block_height = s.block;
    e.drop_logo = s.logo;
    e.drop_legend = s.legend;
    if (!add_frame(list, e)) break;
  }
  ProjectLayout layout;
  layout.columns = 1 + (data[0] & 3);
  layout.rows = 2;
  layout.h_spacing = layout.v_spacing = 8 * ((data[0] >> 2) & 1);
  layout.comment = "c";
  AppOptions options;
  options.coding_method = (data[0] >> 3) % 3;
  options.copy_option = (data[0] >> 5) % 3;
  build_drop_image_paths(options, folder);
  const std::string ref = folder + "/reference.jpg", out = folder + "/one-pass.jpg";
  const TransformControl control = fuzz::small_limits();
  const JoinReport a = testing::join_frame_by_frame(list, layout, render_options(options), ref, control);
  const JoinReport b = join_project(list, layout, render_options(options), out, {}, control);
  if (about_memory(a) || about_memory(b)) return 0;
  fuzz::expect_same_join(a, b, ref, out);
  return 0;
}
