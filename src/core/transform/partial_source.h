// Reading a source's coefficients only as far down as an output needs.
// Once the decoder has completed the iMCU rows the output is made of, the
// read stops: nothing below is entropy-decoded, and the arrays' memory for
// those rows is never touched. What the codec would say about the rows
// below concerns rows nobody reads.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/transform/error_mgr.h"

namespace quiltwin {

// Where a read stood after a number of iMCU rows: what a read that stopped
// there would have met.
struct RowMark {
  JDIMENSION rows = 0;              // completed
  long warnings = 0;                // the codec's warnings so far
  long long first_warning_at = -1;  // where in the file the first one was met
  long long position = 0;           // the decoder's place in the file
  int mismatched_table = -1;        // see first_mismatched_table
};

// The slot of the first component whose table the file has since defined
// anew with other entries, or -1: an encoder cannot copy such a file's
// tables. Also -1 when an earlier component's table is undefined, which
// the encoder's set-up reports.
int first_mismatched_table(j_decompress_ptr cinfo);

struct PartialSource {
  jpeg_source_mgr pub;
  FILE* file = nullptr;
  TransformErrorMgr* err = nullptr;
  JDIMENSION stop_row = 0;  // 0: read everything
  bool start_of_file = true;
  long long read_total = 0;  // bytes taken from the file so far
  bool stopped = false;      // the read ended at stop_row; the decoder is mid-scan
  // After a stop: the image data is followed by a marker other than the end
  // of image (a comment, say), which a whole read would have kept.
  bool markers_after_data = false;
  // The decoder's coefficient arrays, caught as it requests them.
  jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
  int array_count = 0;
  jvirt_barray_ptr (*standard_request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
  // When set, a mark is added after each iMCU row read, and the first
  // warning's text is kept (a later error replaces the operation's message).
  std::vector<RowMark>* marks = nullptr;
  std::string first_warning;
  std::jmp_buf rows_done;
  JOCTET buffer[65536];
};

// Installs src as cinfo's source manager, reading file (as the codec's own
// file source reads). err is cinfo's error manager, which learns from it
// where in the file a warning was raised.
void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err);

// Stops the read once the decoder has completed `rows` iMCU rows (after
// jpeg_read_header). Only for a source with a single scan: every scan of a
// progressive file refines every row, so those are read whole.
void stop_after_imcu_rows(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows);

// jpeg_read_coefficients, ending at the stop row when one is set. After a
// stop (src->stopped) the decoder must be aborted, not finished, and the
// rest of the file has been looked through (not decoded) for markers.
jvirt_barray_ptr* read_coefficients(j_decompress_ptr cinfo, PartialSource* src);

// Whether a marker other than the end of image follows the image data in
// the file from offset on (a position a mark gave), as a read that stopped
// there looks; for after the decoder's last read of the file.
[[nodiscard]] bool markers_follow(PartialSource* src, long long offset);

}  // namespace quiltwin
