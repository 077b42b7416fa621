// SPDX-License-Identifier: GPL-3.0-or-later
// Failures in the words of the person who took the photo, through the
// results of real operations.
#include "core/messages/reasons.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

std::string crop_reason(const std::string& src, const std::string& dst, const TransformControl& control = {}) {
  const TransformResult r = crop_jpeg_file(src, dst, {32, 32, 0, 0}, "", CODING_STANDARD, COPY_ALL, control);
  EXPECT_FALSE(r);
  return plain_reason(r.message, r.damaged_at);
}

std::string drop_reason(const std::string& base, const std::string& image, const std::string& dst,
                        DropPosition at = {}) {
  const TransformResult r = drop_jpeg_file(base, image, dst, at, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  return plain_reason(r.message, r.damaged_at);
}

TEST(Reasons, EachFailureInPlainWords) {
  TempDir dir;
  const std::string photo = dir.file("photo.jpg"), out = dir.file("out.jpg");
  const Bytes good = make_jpeg(sized(64, 400));
  write_file(photo, good);

  EXPECT_EQ(crop_reason(dir.file("missing.jpg"), out), dir.file("missing.jpg") + ": not found");

  write_file(dir.file("text.jpg"), Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(crop_reason(dir.file("text.jpg"), out), "not a JPEG file (Not a JPEG file: starts with 0x68 0x65)");

  // Cut off: the damage is where the file ends.
  Bytes cut = good;
  cut.resize(cut.size() / 3);
  write_file(dir.file("cut.jpg"), cut);
  const TransformResult r = crop_jpeg_file(dir.file("cut.jpg"), out, {64, 64, 0, 320}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_EQ(plain_reason(r.message, r.damaged_at),
            "damaged at byte " + std::to_string(cut.size()) + ": the file ends early (Premature end of JPEG file)");
  const DecodeResult opened = decode_jpeg_file(dir.file("cut.jpg"));
  EXPECT_EQ(opened.damaged_at, static_cast<long long>(cut.size()));

  TransformControl small;
  small.memory_limit = 1024;
  EXPECT_EQ(crop_reason(photo, out, small).rfind("out of memory limit (Image needs", 0), 0u);

  write_file(dir.file("cmyk.jpg"), make_jpeg(sized(16, 16, 4, 1, 1)));
  EXPECT_EQ(drop_reason(photo, dir.file("cmyk.jpg"), out),
            "different colour space: CMYK into YCbCr (The drop image's colour space differs from the base's: CMYK "
            "into YCbCr)");

  write_file(dir.file("444.jpg"), make_jpeg(sized(16, 16, 3, 1, 1)));
  EXPECT_EQ(drop_reason(photo, dir.file("444.jpg"), out).rfind("different sampling: ", 0), 0u);

  EXPECT_EQ(drop_reason(photo, photo, out, {REGION_FROM_START, 500, REGION_FROM_START, 0}),
            "the frame or the pasted image lies outside the photo (Invalid crop request)");

  // A frame whose logo is not in the drop folder.
  AppOptions options;
  build_drop_image_paths(options, dir.path());
  std::filesystem::create_directory(dir.file("drop"));  // the user's own, without the logo
  Frame frame;
  frame.source_path = photo;
  frame.crop = {32, 32, 0, 0};
  frame.block_width = frame.block_height = 16;
  frame.drop_logo = 1;
  EXPECT_EQ(save_frame(frame, render_options(options), out).message,
            "Cannot drop the logo: the logo or legend image " + dir.file("drop/logo_2x2.jpg") + " is missing");

  // A value Huffman coding cannot carry is no damage, though its message
  // names arithmetic coding.
  write_file(dir.file("big.jpg"), with_one_coefficient(make_jpeg(sized(16, 16)), 1, 1, 1500, true));
  EXPECT_EQ(crop_reason(dir.file("big.jpg"), out).rfind("a value the chosen coding cannot carry (Coefficient", 0), 0u);

  // The codec's own words for what can also go wrong, in plain ones.
  const struct {
    const char *codec, *plain;
  } words[] = {
      {"Output file write error --- out of disk space?", "the new file could not be written: the disk is full"},
      {"Insufficient memory (case 4)", "out of memory"},
      {"Quantization tables are too coarse for baseline JPEG", "do not fit a baseline JPEG"},
  };
  for (const auto& w : words) EXPECT_NE(plain_reason(w.codec).find(w.plain), std::string::npos) << w.codec;

  // Words nobody needs translated stay as they are.
  EXPECT_EQ(plain_reason("Cannot write /x/y.jpg: not a regular file"), "Cannot write /x/y.jpg: not a regular file");
}

}  // namespace
}  // namespace quiltwin
