// Reading JPEG files for display.
#pragma once

#include <string>

#include "document/dib.h"

namespace quiltwin {

struct JpegInfo {
  bool ok = false;
  int width = 0, height = 0;
  int components = 0;
  // 8 x the largest sampling factors: the size of one interleaved MCU.
  int block_width = 8, block_height = 8;
};

// The header only; ok is false for anything the codec cannot read.
JpegInfo read_jpeg_info(const std::string& path);

enum class DecodeFailure {
  None,
  CannotOpen,   // nothing shown
  CodecError,   // not a JPEG, unsupported, corrupt header...: the codec's text on stderr
  NonRgb,       // "We do not support non-RGB color spaces"
  NoDibHandle,  // "Failed to create a DIB Handle"
};

// Decodes a JPEG file into a bitmap: 8-bit with a grey ramp for one
// component, 24-bit blue-green-red for three, rows bottom-up. The block size
// out-values are written once decompression has started (so also for a
// refused colour space). failure, when given, receives why none came back.
DibHandle decode_jpeg_file(const std::string& path, int& block_width, int& block_height,
                           DecodeFailure* failure = nullptr);

}  // namespace quiltwin
