// SPDX-License-Identifier: GPL-3.0-or-later
// Codec-level steps of a turn or flip: the request record, the workspace,
// the parameter adjustment before writing, and the block moves; and the
// rules of table alignment every drop follows.
#pragma once

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "core/transform/error_mgr.h"
#include "core/transform/geometry.h"
#include "core/transform/page_warmer.h"
#include "core/transform/partial_source.h"
#include "core/transform/range_check.h"
#include "core/transform/rotate.h"

namespace quiltwin {

struct TransformOptions {
  // Limits of the operation, the bytes of its input files, and the coding
  // the output gets.
  const TransformControl* control = nullptr;
  int coding_method = CODING_STANDARD;
  long long source_bytes = 0;
  // Computed by lossless_request_workspace.
  int component_count = 0;
  jvirt_barray_ptr* workspace_arrays = nullptr;
  JDIMENSION result_width = 0;
  JDIMENSION result_height = 0;
  int imcu_h_factor = 1;
  int imcu_v_factor = 1;
  // A rotation: what was asked (Auto resolves to the tag's transform),
  // whether partial edges may be trimmed, whether the orientation tag is
  // set to 1 afterwards, and the APP markers kept only to read the tag.
  Rotation rotation = Rotation::None;
  bool trim = false;
  bool reset_orientation = false;
  bool drop_app_markers = false;
  // Set from the source's tables: every AC value is within range, so only
  // the DC differences are checked.
  bool ac_bounded = false;
  JDIMENSION used_width = 0, used_height = 0;  // of the source
  // Set by turn_while_reading: the blocks went to their turned places as
  // the source was read; each component's blocks in the source's used part
  // and in the output (with its iMCUs' padding).
  bool turned_while_reading = false;
  j_decompress_ptr reading = nullptr;
  PartialSource* reader = nullptr;  // its source, while it is read
  long largest_dc = 0;              // of the blocks turned, as they went
  // Where the tables do not bound the AC values: whether every one moved
  // was one the coding carries (beyond ac_bound it is not).
  bool ac_in_range = true;
  long ac_bound = 0;
  struct Span {
    JDIMENSION used_wide, used_high, out_wide, out_high;
  } spans[MAX_COMPONENTS] = {};
  // The workspace's pages, faulted in while the source is read.
  PageWarmer warmer;
  JDIMENSION workspace_rows[MAX_COMPONENTS] = {}, workspace_cols[MAX_COMPONENTS] = {};
  // A turn of a source of several scans, whose arrays are held whole: no
  // workspace, each band of the output's rows turned as the encoder takes
  // it, and checked then (see lossless_execute).
  bool turn_as_written = false;
  struct AsWritten {
    jvirt_barray_ptr handles[MAX_COMPONENTS] = {};  // what the encoder is given, ours alone
    std::vector<JBLOCKROW> from[MAX_COMPONENTS];    // every row of the source's used part
    std::vector<JCOEF> blocks[MAX_COMPONENTS];      // a band of the output's rows
    std::vector<JBLOCKROW> rows[MAX_COMPONENTS];
    JDIMENSION checked[MAX_COMPONENTS] = {};  // rows the range check has seen, in order
    BlockTransform turn;
    std::unique_ptr<RangeCheck> check;
    JBLOCKARRAY (*standard_access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
  } as_written;
};

// After jpeg_read_header on the source; before jpeg_read_coefficients. Errors leave through the source's error exit.
void lossless_request_workspace(j_decompress_ptr srcinfo, TransformOptions* info);

// After lossless_request_workspace, before read_coefficients: each band of
// blocks the decoder leaves goes straight to its turned place in the
// workspace, so that the source's own arrays are never held; a mirror left
// to right goes, mirrored, into the source's own rows. False (and nothing
// set) for a source of several scans.
[[nodiscard]] bool turn_while_reading(j_decompress_ptr srcinfo, PartialSource* src, TransformOptions* info);

// Where turn_while_reading did not: the pages of the source's arrays and of
// the workspace are faulted in beside the read, once they exist.
void warm_while_reading(j_decompress_ptr srcinfo, PartialSource* src, TransformOptions* info);

// After all coefficients are read and the critical parameters copied; returns
// the arrays to hand to jpeg_write_coefficients.
jvirt_barray_ptr* lossless_adjust_parameters(j_decompress_ptr srcinfo, j_compress_ptr dstinfo,
                                             jvirt_barray_ptr* src_coef_arrays, TransformOptions* info);

// After jpeg_write_coefficients and the markers, before jpeg_finish_compress.
// Also checks that every coefficient of the output is one coding_method can
// carry at the image's precision, or the written file would not decode;
// fails through the source decoder's error exit.
void lossless_execute(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, jvirt_barray_ptr* src_coef_arrays,
                      TransformOptions* info);

UINT16 table_gcd(UINT16 a, UINT16 b);

inline std::uint64_t round_up_to(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b * b; }

// The decoder's sampling factors.
SamplingFactors sampling_of(j_decompress_ptr cinfo);

// Bytes of the whole-image arrays jpeg_read_coefficients will realize
// (after jpeg_read_header).
std::uint64_t coefficient_bytes(j_decompress_ptr cinfo);

// The table a component's coefficients are quantized with: the one latched
// for its scans, else its slot's.
const JQUANT_TBL* latched_table(j_decompress_ptr cinfo, int ci);

const char* color_space_name(J_COLOR_SPACE space);

// Whether a drop of one colour space into another means anything: the same
// space, anything into greyscale (its luma), greyscale into YCbCr.
[[nodiscard]] bool color_spaces_mix(J_COLOR_SPACE base, J_COLOR_SPACE drop);

// Aligning a drop's quantization with the base's. For each of the output's
// components: base[i] and drop[i] its tables in the two images (null where
// there is none), slot[i] the output's table it is coded with (components
// may share one). Every entry where base and drop differ becomes the
// greatest common divisor of the slot's and the drop's; true when any
// component's tables differed, and both images must then be rescaled
// against the slots' entries.
[[nodiscard]] bool align_tables(int components, int drop_components, const UINT16* const* base,
                                const UINT16* const* drop, UINT16* const* slot);

// What a rescale from own to target multiplies each coefficient by (1 where
// they agree or target is 0); false when that is 1 everywhere.
[[nodiscard]] bool rescale_ratios(const UINT16* own, const UINT16* target, int* ratio);

// The largest magnitude a coefficient may reach by rescaling.
constexpr long kMaxAligned = 32767;

// An APP1 block that holds Exif data.
[[nodiscard]] bool is_exif_block(int code, const JOCTET* data, unsigned length);

// A kept JFIF or Adobe marker that the encoder writes itself, so copying it
// would give the file two.
[[nodiscard]] bool written_by_encoder(j_compress_ptr dstinfo, int code, const JOCTET* data, unsigned length);

// "Coefficient out of range after aligning the quantization tables ..."
[[nodiscard]] Reason alignment_overflow(int component);

}  // namespace quiltwin
