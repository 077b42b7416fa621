// SPDX-License-Identifier: GPL-3.0-or-later
// Reading JPEG files for display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/dib.h"
#include "core/transform/geometry.h"
#include "core/transform/rotate.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

struct [[nodiscard]] JpegInfo {
  bool ok = false;
  int width = 0, height = 0;
  int components = 0;
  // 8 x the largest sampling factors: the size of one interleaved MCU.
  int block_width = 8, block_height = 8;
  int orientation = 0;  // the Exif orientation tag, 0 when there is none
  // Progressive or otherwise in several scans: a reduced decode costs
  // nearly as much as the full one.
  bool multi_scan = false;
  // What the codec's arrays of all its blocks take.
  std::uint64_t coefficient_bytes = 0;
  SamplingFactors sampling;  // each component's, as the decoder has them
  int color_space = 0;       // the codec's J_COLOR_SPACE
  Reason reason;             // why not, when not ok
};

// The header only; ok is false for anything the codec cannot read.
JpegInfo read_jpeg_info(const std::string& path);

// The Exif thumbnail's JPEG bytes, with the photo's size and orientation
// tag; no bytes when the file has none or cannot be read.
struct [[nodiscard]] ExifThumbnail {
  std::vector<std::uint8_t> jpeg;
  int photo_width = 0, photo_height = 0;
  int orientation = 0;
};
ExifThumbnail read_exif_thumbnail(const std::string& path);

// The file's ICC colour profile (its APP2 chunks joined), empty when it has
// none or it cannot be read.
std::vector<std::uint8_t> read_icc_profile(const std::string& path);

// How a rotation of that file would go: refused, exact, or trimmed (and by
// how much). Auto is resolved from the orientation tag.
RotationPlan plan_rotation_of(const JpegInfo& info, Rotation rotation, bool trim);

enum class DecodeFailure {
  None,
  CannotOpen,   // nothing shown
  CodecError,   // not a JPEG, unsupported, corrupt header...
  NonRgb,       // "We do not support non-RGB color spaces"
  NoDibHandle,  // "Failed to create a DIB Handle"
};

struct [[nodiscard]] DecodeResult {
  DibHandle dib;  // none on failure
  DecodeFailure failure = DecodeFailure::None;
  Reason reason;              // the error, else the first warning
  int warnings = 0;           // a damaged file decodes with warnings
  bool likely_bomb = false;   // refused only by the decompression-bomb guard
  long long damaged_at = -1;  // where the first damage was met, when known
  // Set once the header is read (so also for a refused colour space or
  // size); 0 before.
  int block_width = 0, block_height = 0;
  // The image's own size; the bitmap's is smaller by the reduction asked.
  int image_width = 0, image_height = 0;
  int orientation = 0;  // the Exif orientation tag, 0 when there is none
};

// Decodes a JPEG file into a bitmap: 8-bit with a grey ramp for one
// component, 24-bit blue-green-red for three, rows bottom-up. The bitmap and
// the codec's own buffers together stay within control's memory limit.
// reduce (1, 2, 4 or 8) asks the codec for the image that much smaller on
// each side, by its DCT scaling: far less work and memory, for a first
// look. control.cancel stops the decode between rows ("Cancelled").
DecodeResult decode_jpeg_file(const std::string& path, const TransformControl& control = {}, int reduce = 1);
// The same of a JPEG held in memory (an Exif thumbnail).
DecodeResult decode_jpeg_bytes(const std::uint8_t* data, std::size_t size, const TransformControl& control = {},
                               int reduce = 1);

}  // namespace quiltwin
