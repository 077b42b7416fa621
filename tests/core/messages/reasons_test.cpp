// SPDX-License-Identifier: GPL-3.0-or-later
// Failures leave the engine as codes with their numbers, through the
// results of real operations, and the command line's words for them are
// those of the person who took the photo.
#include "core/messages/reasons.h"

#include <gtest/gtest.h>
#include <jerror.h>

#include <filesystem>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/transform/error_mgr.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Provokes failures in crop, drop, rotate, decode and save, and checks the reason each one
// carries: its code, its numbers, the file concerned and the words describe makes of it. The two
// helpers run an operation that must fail and hand back its reason, so a case needs only its
// inputs. The cases in the first test share one good photo and one output path. The second test
// skips the operations and feeds codec message codes straight to codec_reason.
Reason crop_reason(const std::string& src, const std::string& dst, const TransformControl& control = {}) {
  const TransformResult r = crop_jpeg_file(src, dst, {32, 32, 0, 0}, "", CODING_STANDARD, COPY_ALL, control);
  EXPECT_FALSE(r);
  return r.reason;
}

// Expects failure without stopping, so the reason is returned and compared even if the drop
// unexpectedly succeeds. The default position serves the cases that must fail on the image itself.
Reason drop_reason(const std::string& base, const std::string& image, const std::string& dst, DropPosition at = {}) {
  const TransformResult r = drop_jpeg_file(base, image, dst, at, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  return r.reason;
}

TEST(Reasons, EachFailureHasItsCodeAndPlainWords) {
  TempDir dir;
  const std::string photo = dir.file("photo.jpg"), out = dir.file("out.jpg");
  // Tall on purpose, so that a file cut to a third of its bytes lacks the lower rows.
  const Bytes good = make_jpeg(sized(64, 400));
  write_file(photo, good);

  const Reason missing = crop_reason(dir.file("missing.jpg"), out);
  EXPECT_EQ(missing.code, ReasonCode::NotFound);
  EXPECT_EQ(missing.file, dir.file("missing.jpg"));
  EXPECT_EQ(describe(missing), dir.file("missing.jpg") + ": not found");

  write_file(dir.file("text.jpg"), Bytes{'h', 'e', 'l', 'l', 'o'});
  const Reason text = crop_reason(dir.file("text.jpg"), out);
  EXPECT_EQ(text.code, ReasonCode::NotJpeg);
  EXPECT_EQ(describe(text), "not a JPEG file (Not a JPEG file: starts with 0x68 0x65)");

  // Cut off: the damage is where the file ends.
  Bytes cut = good;
  cut.resize(cut.size() / 3);
  write_file(dir.file("cut.jpg"), cut);
  // Asks for rows 320 to 383 of 400, which lie in the part that was cut away.
  const TransformResult r = crop_jpeg_file(dir.file("cut.jpg"), out, {64, 64, 0, 320}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_EQ(r.reason.code, ReasonCode::EndsEarly);
  // The position is the length of the shortened file, the first byte that is not there.
  EXPECT_EQ(r.reason.at, static_cast<long long>(cut.size()));
  EXPECT_EQ(said(r),
            "damaged at byte " + std::to_string(cut.size()) + ": the file ends early (Premature end of JPEG file)");
  // Opening for display must report the same damage as the crop; here the offset is in the
  // result's damaged_at.
  const DecodeResult opened = decode_jpeg_file(dir.file("cut.jpg"));
  EXPECT_EQ(opened.reason.code, ReasonCode::EndsEarly);
  EXPECT_EQ(opened.damaged_at, static_cast<long long>(cut.size()));

  TransformControl small;
  // The limit is in bytes while the reason counts whole MiB, so 1024 comes out as 0.
  small.memory_limit = 1024;
  const Reason memory = crop_reason(photo, out, small);
  EXPECT_EQ(memory.code, ReasonCode::OverMemoryLimit);
  EXPECT_EQ(memory.values[1], 0);  // MiB allowed
  // Only the start is compared, as further text may follow.
  EXPECT_EQ(describe(memory).rfind("it needs 1 MiB of memory, more than the limit of 0 MiB", 0), 0u);

  // Four components make it CMYK, against the photo's YCbCr.
  write_file(dir.file("cmyk.jpg"), make_jpeg(sized(16, 16, 4, 1, 1)));
  const Reason colour = drop_reason(photo, dir.file("cmyk.jpg"), out);
  EXPECT_EQ(colour.code, ReasonCode::ColourSpaceDiffers);
  EXPECT_EQ(describe(colour), "different colour space: CMYK into YCbCr");

  // The colour space now agrees, but the sampling is 1 x 1 where the photo has 2 x 2.
  write_file(dir.file("444.jpg"), make_jpeg(sized(16, 16, 3, 1, 1)));
  EXPECT_EQ(drop_reason(photo, dir.file("444.jpg"), out).code, ReasonCode::SamplingDiffers);

  // An offset of 500 is beyond both the width of 64 and the height of 400.
  const Reason outside = drop_reason(photo, photo, out, {REGION_FROM_START, 500, REGION_FROM_START, 0});
  EXPECT_EQ(outside.code, ReasonCode::FrameOutside);
  EXPECT_EQ(describe(outside), "the frame or the pasted image lies outside the photo (Invalid crop request)");

  // A frame whose logo is not in the drop folder: the step, and the file.
  AppOptions options;
  build_drop_image_paths(options, dir.path());
  std::filesystem::create_directory(dir.file("drop"));  // the user's own, without the logo
  Frame frame;
  frame.source_path = photo;
  frame.crop = {32, 32, 0, 0};
  // 16 x 16 pixel blocks select the _2x2 variant of the logo, the file named in the expected
  // message.
  frame.block_width = frame.block_height = 16;
  frame.drop_logo = 1;
  const SaveResult saved = save_frame(frame, render_options(options), out);
  // The step, the code and the file use are held apart; describe_failure joins them into one
  // sentence.
  EXPECT_EQ(saved.failed, FrameStep::Logo);
  EXPECT_EQ(saved.reason.code, ReasonCode::NotFound);
  EXPECT_EQ(saved.reason.use, FileUse::ReadDrop);
  EXPECT_EQ(describe_failure(saved),
            "Cannot drop the logo: the logo or legend image " + dir.file("drop/logo_2x2.jpg") + " is missing");

  // A value Huffman coding cannot carry is no damage; arithmetic coding
  // carries it.
  write_file(dir.file("big.jpg"), with_one_coefficient(make_jpeg(sized(16, 16)), 1, 1, 1500, true));
  const Reason range = crop_reason(dir.file("big.jpg"), out);
  EXPECT_EQ(range.code, ReasonCode::ValueOutOfRange);
  // The input is intact, so this must not count as damage to the file.
  EXPECT_FALSE(range.damage());
  EXPECT_EQ(describe(range).rfind("a value the chosen coding cannot carry", 0), 0u) << describe(range);

  // A turn that needs trimming: which side, its size, the block group's.
  write_file(dir.file("tall.jpg"), make_jpeg(sized(64, 40)));
  // The false forbids trimming. A quarter turn needs the height in whole block groups, and 40 = 2
  // x 16 + 8 leaves 8 rows over.
  const TransformResult turned =
      rotate_jpeg_file(dir.file("tall.jpg"), out, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL);
  EXPECT_EQ(turned.reason.code, ReasonCode::NeedsTrim);
  // 1 stands for the height, followed by its size of 40 and the group size of 16; the last place
  // is unused here.
  EXPECT_EQ(turned.reason.values, (std::array<long long, 4>{1, 40, 16, 0}));
  EXPECT_EQ(said(turned), "not exact without trimming: the image is 40 pixels high, not a multiple of 16");

  // A destination that cannot be written: where, and what was being done.
  const Reason unwritable = crop_reason(photo, dir.file("no-such-folder/out.jpg"));
  // The same code as for a missing source photo; the file use tells that here the destination
  // folder is meant.
  EXPECT_EQ(unwritable.code, ReasonCode::NotFound);
  EXPECT_EQ(unwritable.use, FileUse::CreateIn);
  EXPECT_EQ(describe(unwritable).rfind("cannot create a new file in the folder " + dir.file("no-such-folder"), 0), 0u)
      << describe(unwritable);
}

// The codec's own messages by their codes, never by their words.
TEST(Reasons, CodecMessagesByTheirCodes) {
  const struct {
    int code;
    ReasonCode reason;
  } cases[] = {
      {JERR_NO_SOI, ReasonCode::NotJpeg},
      {JERR_INPUT_EMPTY, ReasonCode::EmptyFile},
      {JWRN_JPEG_EOF, ReasonCode::EndsEarly},
      {JWRN_HUFF_BAD_CODE, ReasonCode::Corrupt},
      {JERR_SOS_NO_SOF, ReasonCode::Corrupt},
      {JERR_BAD_PRECISION, ReasonCode::UnsupportedPrecision},
      {JERR_SOF_UNSUPPORTED, ReasonCode::UnsupportedProcess},
      {JERR_IMAGE_TOO_BIG, ReasonCode::TooLargeForJpeg},
      {JERR_FILE_WRITE, ReasonCode::DiskFull},
      {JERR_OUT_OF_MEMORY, ReasonCode::OutOfMemory},
      {JERR_FILE_READ, ReasonCode::ReadFailed},
      {QW_ERR_TOO_MANY_SCANS, ReasonCode::TooManyScans},
      {JTRC_EOI, ReasonCode::Codec},
  };
  for (const auto& c : cases) {
    // The same two numbers go with every code, to fill whatever places its message has; the count
    // is passed along with them.
    const int numbers[] = {65500, 2};
    const Reason r = codec_reason(c.code, numbers, 2);
    // The table includes a trace message, JTRC_EOI, which is no failure of its own kind and falls
    // to the general Codec reason.
    EXPECT_EQ(r.code, c.reason) << r.detail;
    EXPECT_FALSE(r.detail.empty());
    EXPECT_FALSE(describe(r).empty());
  }
  // The number must show up both in the plain words and in the codec's text. The temporary array
  // lives until the end of the whole expression, so the pointer is good during the call.
  EXPECT_EQ(describe(codec_reason(JERR_IMAGE_TOO_BIG, std::array<int, 1>{65500}.data(), 1)),
            "larger than a JPEG can be (65500 pixels a side) (Maximum supported image dimension is 65500 pixels)");
}

}  // namespace
}  // namespace quiltwin
