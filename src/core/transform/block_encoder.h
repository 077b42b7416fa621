// SPDX-License-Identifier: GPL-3.0-or-later
// Writing blocks held in memory: the encoder an output is finally written
// with, set up from its first source, handed each array's rows directly.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <string>
#include <vector>

#include "core/transform/blocks.h"
#include "core/transform/error_mgr.h"

namespace quiltwin {

// The encoder an output is finally written with.
struct BlockEncoder {
  jpeg_compress_struct cinfo;
  TransformErrorMgr err;
  Reason reason;
  bool created = false;
  bool write_JFIF_header = false, write_Adobe_marker = false;  // as its colour space has them
  // The arrays it writes and their rows, which it is given directly.
  jvirt_barray_ptr* arrays = nullptr;
  const JBLOCKARRAY* rows = nullptr;
  int count = 0;
};

// Writes arrays (of the size and tables given; every row of each in rows)
// through the encoder to file, with the comment and markers; destroys the
// encoder.
StepResult finish_encoder(BlockEncoder* encoder, FILE* file, JDIMENSION width, JDIMENSION height, const Tables& tables,
                          int components, int coding, jvirt_barray_ptr* arrays, const JBLOCKARRAY* rows,
                          const std::string& comment, const std::vector<SavedMarker>& markers, bool exif_first);
void destroy_encoder(BlockEncoder* encoder);

}  // namespace quiltwin
