// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/transform/rotate.h"
#include "fuzz_support.h"
#include "support/join_reference.h"
#include "support/said.h"

using quiltwin::testing::said;

using namespace quiltwin;

// A frame saved in one pass against the crop to a file and each drop into
// it in turn: the same result, message and bytes. Byte 0: coding (bits 0-1),
// copy option (2-3), logo (4), legend (5), frame (6-7); bytes 1-4 the lengths
// of the first two files (the top three bits of byte 1 also say how the
// photo is stored turned, as an orientation tag less one); then the source,
// the logo and the legend.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static const std::string folder = fuzz::scratch("frame");
  static const bool made = mkdir(folder.c_str(), 0700) == 0 && mkdir((folder + "/drop").c_str(), 0700) == 0;
  (void)made;
  const std::string files[3] = {folder + "/source.jpg", folder + "/drop/logo_2x2.jpg",
                                folder + "/drop/legend1_2x2.jpg"};
  const std::vector<fuzz::Span> spans = fuzz::put_three_files(data, size, files);
  for (const char* name : {"/drop/logo_1x1.jpg", "/drop/logo_2x1.jpg", "/drop/logo_1x2.jpg"})
    fuzz::put(folder + name, spans[1].data, spans[1].size);
  for (const char* name : {"/drop/legend1_1x1.jpg", "/drop/legend1_2x1.jpg", "/drop/legend1_1x2.jpg"})
    fuzz::put(folder + name, spans[2].data, spans[2].size);
  const CropRect frames[4] = {{64, 64, 0, 0}, {48, 32, 16, 16}, {24, 20, 9, 7}, {200, 150, 8, 0}};
  AppOptions options;
  options.coding_method = (data[0] & 3) % 3;
  options.copy_option = ((data[0] >> 2) & 3) % 3;
  build_drop_image_paths(options, folder);
  Frame f;
  f.source_path = files[0];
  f.crop = frames[data[0] >> 6];
  const JpegInfo info = read_jpeg_info(files[0]);
  f.block_width = info.ok ? info.block_width : 16;
  f.block_height = info.ok ? info.block_height : 16;
  f.drop_logo = (data[0] >> 4) & 1;
  f.drop_legend = (data[0] >> 5) & 1;
  // Byte 1's top bits (also part of a length): the photo stored turned, its
  // logo and legend turned to lie as it does.
  f.upright = rotation_for_orientation(1 + (data[1] >> 5));
  const std::string ref = folder + "/steps.jpg", out = folder + "/one-pass.jpg";
  const TransformControl control = fuzz::small_limits();
  const SaveResult a = testing::save_frame_by_steps(f, render_options(options), ref, "c", control);
  const SaveResult b = save_frame(f, render_options(options), out, "c", control);
  if (a.ok != b.ok || said(a) != said(b)) {
    std::fprintf(stderr, "steps: %d %s\none pass: %d %s\n", a.ok, said(a).c_str(), b.ok, said(b).c_str());
    __builtin_trap();
  }
  if (a.ok && fuzz::get(ref) != fuzz::get(out)) __builtin_trap();
  std::remove(ref.c_str());
  std::remove(out.c_str());
  return 0;
}
