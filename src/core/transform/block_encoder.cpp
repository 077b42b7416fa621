// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/block_encoder.h"

#include <jerror.h>

#include <cstring>

#include "core/transform/codec_setup.h"
#include "core/transform/lossless.h"

namespace quiltwin {

// Writes coefficient blocks that the caller holds in memory to a JPEG file through libjpeg.
// finish_encoder has write_encoder make the libjpeg calls and then destroys the encoder whether or
// not they succeeded, so its pointer must not be used afterwards. given_rows stands in for
// libjpeg's own array access and hands it the caller's rows.
void destroy_encoder(BlockEncoder* e) {
  if (e->created) jpeg_destroy_compress(&e->cinfo);
  delete e;
}

namespace {

using Encoder = BlockEncoder;

// The encoder's access to the arrays it writes: their rows as given.
JBLOCKARRAY given_rows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start_row, JDIMENSION, boolean) {
  // The array pointer serves only as a key to find the component; its rows are already in memory,
  // so the number of rows asked for is not needed.
  const Encoder* e = static_cast<const Encoder*>(cinfo->client_data);
  for (int ci = 0; ci < e->count; ++ci)
    if (e->arrays[ci] == array) return e->rows[ci] + start_row;
  ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  return nullptr;
}

[[nodiscard]] bool write_encoder(Encoder* e, FILE* file, JDIMENSION width, JDIMENSION height, const Tables& tables,
                                 int components, int coding, jvirt_barray_ptr* arrays, const JBLOCKARRAY* rows,
                                 const std::string* comment, const std::vector<SavedMarker>* markers, bool exif_first) {
  // A libjpeg error that jumps back lands here with a nonzero value. A jump skips destructors, so
  // this function takes the comment and markers by pointer and creates no local objects that need
  // one.
  if (setjmp(e->err.jump_buffer)) return false;
  j_compress_ptr c = &e->cinfo;
  c->image_width = width;
  c->image_height = height;
  for (int ci = 0; ci < components; ++ci) {
    const int t = c->comp_info[ci].quant_tbl_no;
    // Components may share a table number; the same table is then simply copied again.
    std::memcpy(c->quant_tbl_ptrs[t]->quantval, tables.q[t], sizeof tables.q[t]);
  }
  set_coding(c, coding);
  // JFIF and Exif each want the place right after the start of the image, so the JFIF header gives
  // way when Exif goes first.
  c->write_JFIF_header = e->write_JFIF_header && !exif_first;
  c->write_Adobe_marker = e->write_Adobe_marker;
  file_destination(c, file);
  e->arrays = arrays;
  e->rows = rows;
  e->count = components;
  c->client_data = e;
  c->mem->access_virt_barray = given_rows;
  // Writes the headers; the comment and markers must follow it and precede jpeg_finish_compress,
  // which encodes the blocks. The caller's rows must stay valid until then.
  jpeg_write_coefficients(c, arrays);
  write_comment(c, comment->data(), comment->size());
  for (const SavedMarker& m : *markers) {
    const auto length = static_cast<unsigned>(m.data.size());
    if (!written_by_encoder(c, m.code, m.data.data(), length)) jpeg_write_marker(c, m.code, m.data.data(), length);
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

StepResult finish_encoder(BlockEncoder* e, FILE* file, JDIMENSION width, JDIMENSION height, const Tables& tables,
                          int components, int coding, jvirt_barray_ptr* arrays, const JBLOCKARRAY* rows,
                          const std::string& comment, const std::vector<SavedMarker>& markers, bool exif_first) {
  StepResult r;
  r.ok =
      write_encoder(e, file, width, height, tables, components, coding, arrays, rows, &comment, &markers, exif_first);
  // Copied out first, because the reason is part of the encoder that the next line deletes.
  if (!r.ok) r.reason = e->reason;
  destroy_encoder(e);
  return r;
}
}  // namespace quiltwin
