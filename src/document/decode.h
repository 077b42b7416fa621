// Reading JPEG files for display.
#pragma once

#include <string>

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

}  // namespace quiltwin
