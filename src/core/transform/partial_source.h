// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "core/transform/page_warmer.h"

#include "core/vocabulary/reason.h"

namespace quiltwin {

// The slot of the first component whose table the file has since defined
// anew with other entries, or -1: an encoder cannot copy such a file's
// tables. Also -1 when an earlier component's table is undefined, which
// the encoder's set-up reports.
int first_mismatched_table(j_decompress_ptr cinfo);

// One frame's rows, watched while the scan is read: the first warning among
// them and the first damage below them.
struct FrameWatch {
  JDIMENSION top = 0, rows = 0;  // the frame lies in iMCU rows [top, rows) of the image; rows 0: none
  // In a file whose restart markers are all in place, the end of the marker
  // that the frame's first interval follows: the decoder has met all the
  // trouble of the intervals above before it, and none of it reaches below.
  // A warning there is the frame's when the decoder has reached the row
  // that interval begins in (it may still be finishing the one above, whose
  // data it had read to the marker). -1: no warning lies above.
  long long clean_after = -1;
  JDIMENSION clean_row = 0;
  bool inside = false, below = false;
  long long inside_at = -1, below_at = -1;
  Reason inside_reason, below_reason;
};

struct PartialSource {
  jpeg_source_mgr pub;
  FILE* file = nullptr;
  TransformErrorMgr* err = nullptr;
  JDIMENSION keep_rows = 0;  // iMCU rows whose blocks are kept; 0: all
  bool start_of_file = true;
  long long read_total = 0;  // where in the file the bytes taken so far end
  long long ended_at = -1;   // the file ran out of data there
  long long scan_start = 0;  // where the first scan's data begins
  bool multi_scan = false;
  Reason first_warning;  // whatever it was
  // The decoder's coefficient arrays, caught as it requests them, and what
  // it gets instead of the rows below keep_rows.
  jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
  JDIMENSION array_widths[MAX_COMPONENTS] = {};
  int array_count = 0;
  bool array_zeroed[MAX_COMPONENTS] = {};  // requested cleared before first use
  JDIMENSION array_rows[MAX_COMPONENTS] = {};
  JBLOCKARRAY scratch[MAX_COMPONENTS] = {};
  JDIMENSION scratch_rows[MAX_COMPONENTS] = {};
  jvirt_barray_ptr (*standard_request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
  JBLOCKARRAY (*standard_access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
  void (*standard_emit)(j_common_ptr, int) = nullptr;
  void (*standard_realize)(j_common_ptr) = nullptr;
  // When set, called once the arrays requested of the decoder's memory
  // (its own, and any the caller requested before the read) exist, before
  // the first block is read: a read of every block into arrays held whole.
  void (*realized)(void* context) = nullptr;
  void* realized_context = nullptr;
  // When set, every band of rows the decoder fills goes to the scratch band
  // and is handed to sink (component, first row, rows, the band) once the
  // decoder has moved on from it, and nothing is kept in the arrays.
  void (*sink)(void* context, int ci, JDIMENSION start_row, JDIMENSION rows, JBLOCKARRAY band) = nullptr;
  void* sink_context = nullptr;
  // The sink writes every row of the decoder's arrays itself: they need not
  // be cleared first.
  bool sink_fills_arrays = false;
  JDIMENSION pending_start[MAX_COMPONENTS] = {}, pending_rows[MAX_COMPONENTS] = {};
  // The scan's restart markers, found once by frame_verdict when it needs
  // them (several frames of one source ask).
  bool restarts_found = false, restarts_in_order = false;
  std::vector<long long> restarts;
  int scan_end_code = -1;  // the marker after the scan, -1: the file ended
  // The MCUs of an iMCU row and of the whole scan, for telling which
  // interval a row lies in.
  unsigned long long row_mcus = 0, total_mcus = 0;
  std::vector<FrameWatch>* watches = nullptr;
  bool in_scan = false;
  long header_warnings = 0;  // met before the scan's data
  JDIMENSION rows_read = 0;  // iMCU rows the read completed
  // A read that starts at a restart marker below the top (see
  // plan_resume): the frame header is given the height below the rows left
  // out, the scan's data goes on after that marker, and the markers after
  // it are renumbered from 0, so that the decoder sees a smaller image.
  JDIMENSION skipped_rows = 0;
  long long resume_at = -1, height_at = -1;  // the scan's data goes on at resume_at
  unsigned resumed_height = 0;               // the height the frame header is given
  // A read that ends at a restart marker below the rows it needs (see
  // plan_stop): the frame header is given the height down to that marker,
  // and the end of image follows it, at stop_at.
  long long stop_at = -1;
  bool at_stop = false;  // the decoder has reached it
  int renumber_by = 0;
  bool resumed = false, renumbering = false, after_ff = false;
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

// The first row of the decoder's array ci when all its rows lie in one
// piece, else null (the codec may lay a large one out in several).
[[nodiscard]] JBLOCKROW rows_in_one_piece(j_decompress_ptr cinfo, const PartialSource* src, int ci);

// From the realized callback: the pages of the decoder's own arrays, to be
// faulted in beside the read (the codec clears them as it first reaches
// each row; the kernel's clearing of new pages then runs on the warmer's
// thread). Arrays not laid out in one piece are left out.
void warm_decoder_arrays(j_decompress_ptr cinfo, PartialSource* src, PageWarmer* warmer);

// jpeg_read_coefficients, with the rows below keep_rows thrown away. Reads
// the whole file either way.
jvirt_barray_ptr* read_coefficients(j_decompress_ptr cinfo, PartialSource* src);

// Watches the frames' rows during the read (after jpeg_read_header). In a
// file with restart markers, finds them first when a frame lies below the
// top. watches must live as long as the read.
void watch_frames(j_decompress_ptr cinfo, PartialSource* src, std::vector<FrameWatch>* watches);

// For a single-scan file whose restart markers are all in place, the iMCU
// rows above `top` that a read can leave out, starting at the marker where
// a row begins, and the source set up to do so; 0 when none can (and
// nothing is changed). The caller then aborts the decoder, rewinds the
// source and reads the header again, and should find the height resumed_height.
[[nodiscard]] JDIMENSION plan_resume(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION top);

// For a single-scan file whose restart markers are all in place, the iMCU
// rows down to which a read must go so that the top `rows` are read, ending
// at the restart marker after them, and the source set up to do so; 0 when
// it must read on to the end (and nothing is changed). After plan_resume,
// when both are planned. Damage wholly below that marker cannot reach the
// rows above it (see frame_verdict), so the rest of the scan is not read.
// The caller then reads the header again, as for a resume, and should find
// the height resumed_height.
[[nodiscard]] JDIMENSION plan_stop(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows);

// Back to the file's start, for reading the header again; false when the
// file cannot be.
[[nodiscard]] bool rewind_partial_source(PartialSource* src);

// Gives up a planned resume and stop (before reading the header again).
void cancel_resume(PartialSource* src);

// Whether a frame's rows of a single-scan file are exactly what the file
// holds, and if not the damage that says so. They are when the read met no
// damage among them, only the file's early end below them. In a file whose
// restart markers are all where they must be, damage may also lie wholly
// above the marker the frame's first interval follows, or wholly below the
// first marker after its last one: it cannot reach across. The file must
// still be open.
struct [[nodiscard]] FrameVerdict {
  bool sound = false;
  Reason reason;
  long long damaged_at = -1;
};
FrameVerdict frame_verdict(j_decompress_ptr cinfo, PartialSource* src, const FrameWatch& watch);

}  // namespace quiltwin
