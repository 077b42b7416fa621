// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/lossless.h"

#include <jerror.h>

#include <cstdio>
#include <cstring>

#include "core/transform/error_mgr.h"
#include "core/transform/exif.h"
#include "core/transform/range_check.h"
#include "core/transform/rotate.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

SamplingFactors sampling_of(j_decompress_ptr cinfo) {
  SamplingFactors f;
  f.count = cinfo->num_components;
  f.max_h = cinfo->max_h_samp_factor;
  f.max_v = cinfo->max_v_samp_factor;
  for (int i = 0; i < f.count && i < MAX_COMPONENTS; ++i) {
    f.h[i] = cinfo->comp_info[i].h_samp_factor;
    f.v[i] = cinfo->comp_info[i].v_samp_factor;
  }
  return f;
}

// The codec pads each component to whole iMCUs, so the padding is counted too: 5 by 3 blocks with
// factors 2 by 2 take 6 by 4, which is 24 blocks or 3072 bytes.
std::uint64_t coefficient_bytes(j_decompress_ptr cinfo) {
  std::uint64_t total = 0;
  for (int i = 0; i < cinfo->num_components; ++i) {
    const jpeg_component_info& c = cinfo->comp_info[i];
    total += round_up_to(c.width_in_blocks, c.h_samp_factor) * round_up_to(c.height_in_blocks, c.v_samp_factor) *
             sizeof(JBLOCK);
  }
  return total;
}

// Null when the slot number is out of range or the slot is empty, so callers must test the result.
const JQUANT_TBL* latched_table(j_decompress_ptr cinfo, int ci) {
  const jpeg_component_info& c = cinfo->comp_info[ci];
  if (c.quant_table) return c.quant_table;
  // A component that never appeared in a scan has no latched table.
  return c.quant_tbl_no >= 0 && c.quant_tbl_no < NUM_QUANT_TBLS ? cinfo->quant_tbl_ptrs[c.quant_tbl_no] : nullptr;
}

const char* color_space_name(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return "greyscale";
    case JCS_RGB:
      return "RGB";
    case JCS_YCbCr:
      return "YCbCr";
    case JCS_CMYK:
      return "CMYK";
    case JCS_YCCK:
      return "YCCK";
    default:
      return "unknown";
  }
}

[[nodiscard]] bool color_spaces_mix(J_COLOR_SPACE base, J_COLOR_SPACE drop) {
  // Greyscale is luma: it goes into YCbCr (with neutral chroma), not into
  // RGB or CMYK, where it would tint one channel.
  return base == drop || base == JCS_GRAYSCALE || (drop == JCS_GRAYSCALE && base == JCS_YCbCr);
}

// The division is exact only if target divides own, which the divisors from align_tables ensure:
// entries 12 and 8 align to 4, giving ratios 3 and 2. A zero target keeps ratio 1 and avoids
// dividing by zero.
[[nodiscard]] bool rescale_ratios(const UINT16* own, const UINT16* target, int* ratio) {
  bool any = false;
  for (int k = 0; k < DCTSIZE2; ++k) {
    ratio[k] = 1;
    if (own[k] != target[k] && target[k] != 0) {
      ratio[k] = own[k] / target[k];
      any = true;
    }
  }
  return any;
}

[[nodiscard]] bool align_tables(int components, int drop_components, const UINT16* const* base,
                                const UINT16* const* drop, UINT16* const* slot) {
  bool changed = false;
  for (int i = 0; i < components && i < drop_components; ++i) {
    const UINT16 *s = base[i], *d = drop[i];
    UINT16* t = slot[i];
    if (!s || !d || !t || std::memcmp(s, d, DCTSIZE2 * sizeof(UINT16)) == 0) continue;
    // The divisor is taken with the slot's current entry, not the base's, because an earlier
    // component may have lowered a shared slot. With base 12 in both, a first drop of 8 makes it 4
    // and a second drop of 6 makes it 2. A component skipped for equal tables can still find its
    // shared slot lowered.
    for (int k = 0; k < DCTSIZE2; ++k)
      if (s[k] != d[k]) t[k] = table_gcd(t[k], d[k]);
    changed = true;
  }
  return changed;
}

// The length is tested before the bytes are read. Other code here passes data + 6 to step over
// this identifier.
[[nodiscard]] bool is_exif_block(int code, const JOCTET* data, unsigned length) {
  static const JOCTET id[6] = {'E', 'x', 'i', 'f', 0, 0};
  return code == JPEG_APP0 + 1 && length >= 6 && std::memcmp(data, id, 6) == 0;
}

[[nodiscard]] bool written_by_encoder(j_compress_ptr dstinfo, int code, const JOCTET* data, unsigned length) {
  // Five bytes are compared for both names: for "JFIF" the fifth is the literal's closing zero,
  // which is part of the marker's identifier.
  const auto starts = [&](const char* id) { return length >= 5 && std::memcmp(data, id, 5) == 0; };
  return (dstinfo->write_JFIF_header && code == JPEG_APP0 && starts("JFIF")) ||
         (dstinfo->write_Adobe_marker && code == JPEG_APP0 + 14 && starts("Adobe"));
}

Reason alignment_overflow(int component) {
  char text[160];
  static_cast<void>(std::snprintf(
      text, sizeof text, "Coefficient out of range after aligning the quantization tables (component %d)", component));
  return reason_of(ReasonCode::ValueOutOfRange, {}, text);
}

namespace {

// Refuses, before anything large is allocated, an operation whose arrays
// would not fit its budget; the codec's own limit stays as a backstop.
void check_memory(j_decompress_ptr srcinfo, const TransformOptions& info, std::uint64_t needed) {
  const auto common = reinterpret_cast<j_common_ptr>(srcinfo);
  // Why not, into the operation's own reason: nothing here outlives the jump.
  if (check_budget(*info.control, needed, srcinfo->image_width, srcinfo->image_height, info.source_bytes,
                   operation_reason(common)) != BudgetVerdict::Fits)
    unwind(common);
}

// Null is accepted, so the head of an empty marker list can be passed directly.
[[nodiscard]] bool is_exif_marker(const jpeg_saved_marker_ptr m) {
  return m && is_exif_block(m->marker, m->data, m->data_length);
}

// The first Exif block of the source's saved markers.
jpeg_saved_marker_ptr exif_marker(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
    if (is_exif_marker(m)) return m;
  return nullptr;
}

// Unlinks the APP markers, kept only to read the orientation tag.
void drop_app_markers(j_decompress_ptr cinfo) {
  // Holding the address of the link lets the head be removed like any other node. After a removal
  // the link stays put, so neighbouring APP markers are all caught. The nodes stay in the
  // decoder's memory pool.
  jpeg_saved_marker_ptr* link = &cinfo->marker_list;
  while (*link)
    if ((*link)->marker >= JPEG_APP0 && (*link)->marker <= JPEG_APP0 + 15)
      *link = (*link)->next;
    else
      link = &(*link)->next;
}

void request_rotation_workspace(j_decompress_ptr srcinfo, TransformOptions* info) {
  if (info->rotation == Rotation::Auto) {
    const jpeg_saved_marker_ptr exif = exif_marker(srcinfo);
    const int orientation = exif ? exif_orientation(exif->data + 6, exif->data_length - 6) : 0;
    info->rotation = rotation_for_orientation(orientation);
    info->reset_orientation = info->rotation != Rotation::None;
  }
  if (info->drop_app_markers) drop_app_markers(srcinfo);
  const bool single = info->component_count == 1;
  const JDIMENSION imcu_w = 8 * info->imcu_h_factor, imcu_h = 8 * info->imcu_v_factor;
  ReasonCode refused = ReasonCode::None;
  std::array<long long, 4> values{};
  {  // the plan is gone before any jump
    const RotationPlan plan =
        plan_rotation(info->rotation, srcinfo->image_width, srcinfo->image_height, imcu_w, imcu_h, info->trim);
    if (!plan.valid) {
      refused = plan.refusal.code;
      values = plan.refusal.values;
    }
    info->used_width = plan.used_width;
    info->used_height = plan.used_height;
    info->result_width = plan.out_width;
    info->result_height = plan.out_height;
  }
  if (refused != ReasonCode::None) unwind_with(reinterpret_cast<j_common_ptr>(srcinfo), refused, values);

  // The output's components have their sampling factors exchanged when
  // the transform transposes.
  const bool swap = transposes(info->rotation);
  const JDIMENSION out_imcu_w = swap ? imcu_h : imcu_w, out_imcu_h = swap ? imcu_w : imcu_h;
  const JDIMENSION cols = (info->result_width + out_imcu_w - 1) / out_imcu_w;
  const JDIMENSION rows = (info->result_height + out_imcu_h - 1) / out_imcu_h;
  // A mirror left to right of a single scan keeps every block in its row:
  // it is made in the source's own arrays. Its other turns go to the
  // workspace as the blocks are read, and the source's are never held.
  const bool in_place = info->rotation == Rotation::FlipHorizontal && !jpeg_has_multiple_scans(srcinfo);
  std::uint64_t needed = coefficient_bytes(srcinfo);
  for (int ci = 0; ci < info->component_count && !in_place; ++ci) {
    const jpeg_component_info& c = srcinfo->comp_info[ci];
    const int h = single ? 1 : swap ? c.v_samp_factor : c.h_samp_factor;
    const int v = single ? 1 : swap ? c.h_samp_factor : c.v_samp_factor;
    needed += std::uint64_t(cols) * h * rows * v * sizeof(JBLOCK);
  }
  // A source of several scans is held whole: each band of the output, of
  // every turn and flip, is made from it as the encoder takes it, with no
  // second array and no pass of its own over the arrays.
  info->turn_as_written = !in_place && jpeg_has_multiple_scans(srcinfo);
  if (info->turn_as_written) {
    needed = coefficient_bytes(srcinfo);
    // Handles the encoder is given and asks for its rows by; ours alone.
    for (int ci = 0; ci < info->component_count; ++ci)
      info->as_written.handles[ci] = reinterpret_cast<jvirt_barray_ptr>(&info->as_written.blocks[ci]);
  }
  check_memory(srcinfo, *info, needed);
  if (in_place || info->turn_as_written) return;
  info->workspace_arrays = static_cast<jvirt_barray_ptr*>((*srcinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(srcinfo), JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * info->component_count));
  for (int ci = 0; ci < info->component_count; ++ci) {
    const jpeg_component_info& c = srcinfo->comp_info[ci];
    const int h = single ? 1 : swap ? c.v_samp_factor : c.h_samp_factor;
    const int v = single ? 1 : swap ? c.h_samp_factor : c.v_samp_factor;
    // Held whole: the turned blocks land all over it.
    info->workspace_arrays[ci] = (*srcinfo->mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(srcinfo),
                                                                      JPOOL_IMAGE, FALSE, cols * h, rows * v, rows * v);
    info->workspace_rows[ci] = rows * v;
    info->workspace_cols[ci] = cols * h;
  }
}

}  // namespace

// Euclid's method: 12 and 8 leave 4, then 8 and 4 leave 0, so the result is 4. A zero on either
// side yields the other value.
UINT16 table_gcd(UINT16 a, UINT16 b) {
  if (a == 0) return b;
  while (b != 0) {
    UINT16 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

void lossless_request_workspace(j_decompress_ptr srcinfo, TransformOptions* info) {
  info->component_count = srcinfo->num_components;
  const bool single = info->component_count == 1;
  info->imcu_h_factor = single ? 1 : srcinfo->max_h_samp_factor;
  info->imcu_v_factor = single ? 1 : srcinfo->max_v_samp_factor;
  info->workspace_arrays = nullptr;
  info->ac_bounded = ac_bounded_by_tables(srcinfo, info->coding_method);
  info->ac_in_range = true;
  info->ac_bound = bounds_for(info->coding_method, srcinfo->data_precision).ac;
  request_rotation_workspace(srcinfo, info);
}

jvirt_barray_ptr* lossless_adjust_parameters(j_decompress_ptr srcinfo, j_compress_ptr dstinfo,
                                             jvirt_barray_ptr* src_coef_arrays, TransformOptions* info) {
  if (info->component_count == 1) {
    dstinfo->comp_info[0].h_samp_factor = 1;
    dstinfo->comp_info[0].v_samp_factor = 1;
  }
  dstinfo->image_width = info->result_width;
  dstinfo->image_height = info->result_height;
  if (transposes(info->rotation)) {
    for (int ci = 0; ci < dstinfo->num_components; ++ci) {
      jpeg_component_info& c = dstinfo->comp_info[ci];
      std::swap(c.h_samp_factor, c.v_samp_factor);
    }
    for (JQUANT_TBL* t : dstinfo->quant_tbl_ptrs)
      if (t) transform_table(info->rotation, t->quantval);
  }
  if (info->reset_orientation)
    if (jpeg_saved_marker_ptr exif = exif_marker(srcinfo))
      set_exif_orientation(exif->data + 6, exif->data_length - 6, 1);

  // The encoder writes no JFIF marker before an Exif block that comes
  // first; the Exif block's sizes are the image's wherever it stands.
  if (is_exif_marker(srcinfo->marker_list)) dstinfo->write_JFIF_header = FALSE;
  if (jpeg_saved_marker_ptr exif = exif_marker(srcinfo)) {
    if (info->result_width != srcinfo->image_width || info->result_height != srcinfo->image_height)
      fix_exif_dimensions(exif->data + 6, exif->data_length - 6, info->result_width, info->result_height);
  }
  if (info->turn_as_written) return info->as_written.handles;
  return info->workspace_arrays ? info->workspace_arrays : src_coef_arrays;
}

}  // namespace quiltwin
