// Reading a source's coefficients for an output that needs only its top
// rows. The whole scan is decoded, so that damage anywhere in it is seen,
// but the blocks below the rows kept go to a scratch band and the arrays'
// memory for them is never touched. Whether the kept rows are sound then
// follows from what the read met: see frame_verdict.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/transform/error_mgr.h"

namespace quiltwin {

// Where a read stood after a number of iMCU rows.
struct RowMark {
  JDIMENSION rows = 0;              // completed
  long warnings = 0;                // the codec's warnings so far
  long long first_warning_at = -1;  // where in the file the first one was met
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
  JDIMENSION keep_rows = 0;  // iMCU rows whose blocks are kept; 0: all
  bool start_of_file = true;
  long long read_total = 0;  // bytes taken from the file so far
  long long ended_at = -1;   // the file ran out of data there
  long long scan_start = 0;  // where the first scan's data begins
  bool multi_scan = false;
  // The first warning that is not the file's early end, and where it was
  // met: damage, which no frame may come from unless it lies wholly below.
  long long first_damage_at = -1;
  std::string first_damage;
  std::string first_warning;  // whatever it was
  // The decoder's coefficient arrays, caught as it requests them, and what
  // it gets instead of the rows below keep_rows.
  jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
  JDIMENSION array_widths[MAX_COMPONENTS] = {};
  int array_count = 0;
  JBLOCKARRAY scratch[MAX_COMPONENTS] = {};
  JDIMENSION scratch_rows[MAX_COMPONENTS] = {};
  jvirt_barray_ptr (*standard_request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
  JBLOCKARRAY (*standard_access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
  void (*standard_emit)(j_common_ptr, int) = nullptr;
  // When set, every band of rows the decoder fills goes to the scratch band
  // and is handed to sink (component, first row, rows, the band) once the
  // decoder has moved on from it, and nothing is kept in the arrays.
  void (*sink)(void* context, int ci, JDIMENSION start_row, JDIMENSION rows, JBLOCKARRAY band) = nullptr;
  void* sink_context = nullptr;
  JDIMENSION pending_start[MAX_COMPONENTS] = {}, pending_rows[MAX_COMPONENTS] = {};
  // When set, a mark is added after each iMCU row read.
  std::vector<RowMark>* marks = nullptr;
  // The scan's restart markers, found once by frame_verdict when it needs
  // them (several frames of one source ask).
  bool restarts_found = false, restarts_in_order = false;
  std::vector<long long> restarts;
  JOCTET buffer[65536];
};

// Installs src as cinfo's source manager, reading file (as the codec's own
// file source reads). err is cinfo's error manager, which learns from it
// where in the file a warning was raised.
void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err);

// Keeps only the blocks of the top `rows` iMCU rows (after jpeg_read_header).
// Only for a source with a single scan: every scan of a progressive file
// refines every row, so those are kept whole.
void keep_imcu_rows(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows);

// Hands every band the decoder fills to sink instead of keeping it (after
// jpeg_read_header). Only for a source with a single scan; false otherwise.
[[nodiscard]] bool pass_bands(j_decompress_ptr cinfo, PartialSource* src,
                              void (*sink)(void*, int, JDIMENSION, JDIMENSION, JBLOCKARRAY), void* context);

// jpeg_read_coefficients, with the rows below keep_rows thrown away and
// marks taken when asked for. Reads the whole file either way.
jvirt_barray_ptr* read_coefficients(j_decompress_ptr cinfo, PartialSource* src);

// Whether the top `rows` iMCU rows of a single-scan file, read whole, are
// exactly what the file holds, and if not the damage that says so. They are
// when the read met no damage at all, only the file's early end below them;
// in a file with restart markers, also when all the damage came after the
// first marker below them and every marker is where it must be, so that
// the damage cannot reach back above it. The file must still be open.
struct [[nodiscard]] FrameVerdict {
  bool sound = false;
  std::string message;
  long long damaged_at = -1;
};
FrameVerdict frame_verdict(j_decompress_ptr cinfo, PartialSource* src, const std::vector<RowMark>& marks,
                           JDIMENSION rows);

}  // namespace quiltwin
