// A source manager over a file that can end the data early: once the
// decoder has completed the iMCU rows an output needs, it is handed an end
// of image instead of the rest of the file, so a crop near the top of a
// photo does not entropy-decode everything below it. What the codec warns
// about after that point concerns rows nobody reads, and is not counted.
#pragma once

#include <cstdio>

#include <jpeglib.h>

#include "core/transform/error_mgr.h"

namespace quiltwin {

struct PartialSource {
  jpeg_source_mgr pub;
  FILE* file = nullptr;
  TransformErrorMgr* err = nullptr;
  JDIMENSION stop_row = 0;  // 0: read everything
  bool ended_early = false;
  bool start_of_file = true;
  JOCTET buffer[65536];
};

// Installs src as cinfo's source manager, reading file. err is cinfo's own
// manager, whose warnings stop counting once the data is ended early.
void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err);

// Ends the data once the decoder has completed `rows` iMCU rows (after
// jpeg_read_header, before the coefficients are read). Only for a source
// with a single scan: the rows of a progressive file are refined by every
// scan.
void stop_after_imcu_rows(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows);

}  // namespace quiltwin
