// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/thumbnail.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cmath>

#include <jpeglib.h>

#include "core/transform/codec_setup.h"
#include "core/transform/error_mgr.h"
#include "core/transform/exif.h"
#include "core/transform/lossless.h"
#include "core/transform/resample.h"

namespace quiltwin {
namespace {

// Everything one turn in memory holds, across the codec's jumps.
struct MemoryTurn {
  jpeg_decompress_struct src;
  jpeg_compress_struct dst;
  TransformErrorMgr src_err, dst_err;
  jpeg_progress_mgr progress;
  Reason reason;
  TransformControl control;
  TransformOptions info;
  // Set right after each codec object is created, so that the caller destroys only what exists,
  // however early a jump ended the run.
  bool src_created = false, dst_created = false;
  // Null with size 0 makes jpeg_mem_dest allocate the buffer itself with malloc, which is why
  // turned_jpeg ends with std::free.
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

// The state lives in the caller's MemoryTurn and not in locals here, as a local changed after
// setjmp has no reliable value after a jump. On false, half-made objects and the buffer are left
// for turned_jpeg to release.
[[nodiscard]] bool run(MemoryTurn* t, const std::uint8_t* bytes, std::size_t size) {
  if (setjmp(t->src_err.jump_buffer)) return false;
  if (setjmp(t->dst_err.jump_buffer)) return false;
  create_decoder(&t->src, &t->src_err, &t->progress, &t->reason, t->control);
  t->src_created = true;
  jpeg_mem_src(&t->src, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&t->src, TRUE);
  // Must fall between the header and the coefficient read: jpeg_read_coefficients realizes the
  // codec's virtual arrays, so any workspace has to be requested by then.
  lossless_request_workspace(&t->src, &t->info);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&t->src);
  if (t->src_err.pub.num_warnings) return false;  // damaged: not re-encoded
  init_error_mgr(&t->dst_err, &t->reason, t->control.max_scans);
  t->dst.err = &t->dst_err.pub;
  jpeg_create_compress(&t->dst);
  t->dst_created = true;
  jpeg_copy_critical_parameters(&t->src, &t->dst);
  jvirt_barray_ptr* out_arrays = lossless_adjust_parameters(&t->src, &t->dst, arrays, &t->info);
  // Comes after the parameter copy, which puts the compressor back to its defaults.
  set_coding(&t->dst, CODING_OPTIMIZED);  // a thumbnail is kept small
  jpeg_mem_dest(&t->dst, &t->out, &t->out_size);
  // Only notes the arrays: the blocks are coded in jpeg_finish_compress, so lossless_execute can
  // still fill them in between.
  jpeg_write_coefficients(&t->dst, out_arrays);
  lossless_execute(&t->src, &t->dst, arrays, &t->info);
  jpeg_finish_compress(&t->dst);
  // Follows the compressor's finish, since ending the decoder frees the arrays that the compressor
  // codes from.
  jpeg_finish_decompress(&t->src);
  return t->dst_err.pub.num_warnings == 0;
}

}  // namespace

std::vector<std::uint8_t> turned_jpeg(const std::uint8_t* bytes, std::size_t size, Rotation rotation,
                                      const TransformControl& control) {
  MemoryTurn t;
  t.control = control;
  // Points into t itself, so t must not be copied or moved from here on.
  t.info.control = &t.control;
  t.info.rotation = rotation;
  t.info.trim = true;
  t.info.coding_method = CODING_OPTIMIZED;
  const bool ok = run(&t, bytes, size);
  std::vector<std::uint8_t> out;
  if (ok && t.out) out.assign(t.out, t.out + t.out_size);
  if (t.dst_created) jpeg_destroy_compress(&t.dst);
  if (t.src_created) jpeg_destroy_decompress(&t.src);
  std::free(t.out);
  return out;
}

std::vector<std::uint8_t> with_turned_thumbnail(const std::uint8_t* block, std::size_t length, Rotation rotation,
                                                const TransformControl& control) {
  constexpr std::size_t kHead = 6;  // "Exif\0\0"
  std::vector<std::uint8_t> out(block, block + length);
  if (length <= kHead) return out;
  std::uint8_t* tiff = out.data() + kHead;
  const std::size_t tiff_length = length - kHead;
  std::size_t at = 0, size = 0;
  std::vector<std::uint8_t> turned;
  // The offset and size count from the TIFF header, six bytes into the block. With no thumbnail
  // found, or none that turns, turned stays empty and the test below unlinks it.
  if (exif_thumbnail(tiff, tiff_length, &at, &size)) turned = turned_jpeg(tiff + at, size, rotation, control);
  // Only a thumbnail that ends the block may grow, as nothing behind it has to move. With at 1000,
  // size 5000 and a turned one of 5200 bytes, the block ends at 6 + 1000 + 5200 = 6206, within the
  // limit.
  const bool last = at + size == tiff_length;
  // A marker holds at most 65533 bytes.
  if (turned.empty() || (turned.size() > size && (!last || kHead + at + turned.size() > 65533))) {
    drop_exif_thumbnail(tiff, tiff_length);
    return out;
  }
  if (last) {
    out.resize(kHead + at);
    out.insert(out.end(), turned.begin(), turned.end());
  } else {
    std::memcpy(tiff + at, turned.data(), turned.size());
    // The slot keeps its length, so offsets to data behind it still hold, and the zeros clear the
    // tail of the old picture.
    std::memset(tiff + at + turned.size(), 0, size - turned.size());
  }
  // Takes the address from out again, because the insert above may have moved the buffer and left
  // tiff dangling.
  set_exif_thumbnail_length(out.data() + kHead, out.size() - kHead, static_cast<std::uint32_t>(turned.size()));
  return out;
}

namespace {

// A reduced decode of a rectangle of a photo, across the codec's jumps.
struct RegionDecode {
  jpeg_decompress_struct src;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  Reason reason;
  bool created = false;
  FILE* file = nullptr;
  // The rectangle at the decode's scale, three bytes a pixel.
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<JSAMPLE> line;  // one decoded row (held here: the jumps leave no destructor behind)
};

[[nodiscard]] bool decode_region(RegionDecode* d, const char* path, const CropRect& rect, const TransformControl& c) {
  if (setjmp(d->err.jump_buffer)) return false;
  create_decoder(&d->src, &d->err, &d->progress, &d->reason, c);
  d->created = true;
  d->file = open_or_unwind(reinterpret_cast<j_common_ptr>(&d->src), path, FileUse::Read, nullptr);
  jpeg_stdio_src(&d->src, d->file);
  jpeg_read_header(&d->src, TRUE);
  const JDIMENSION w = d->src.image_width, h = d->src.image_height;
  // Negative values are ruled out first, so the casts to unsigned in the bounds test keep their
  // values.
  if (rect.width <= 0 || rect.height <= 0 || rect.x_offset < 0 || rect.y_offset < 0 ||
      JDIMENSION(rect.x_offset) + JDIMENSION(rect.width) > w || JDIMENSION(rect.y_offset) + JDIMENSION(rect.height) > h)
    return false;  // a canvas larger than the photo: no picture of it to be had
  const bool grey = d->src.num_components == 1;
  if (!grey && d->src.num_components != 3) return false;
  d->src.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The smallest scale the codec makes that still gives the long side.
  const int long_side = std::max(rect.width, rect.height);
  // Halves from 8 until the long side reaches 160: 4000 stays at 8 (500 pixels), 1000 goes to 4
  // (250), and 200 ends at 1, the full size.
  unsigned denom = 8;
  while (denom > 1 && long_side / int(denom) < kThumbnailSide) denom /= 2;
  d->src.scale_num = 1;
  d->src.scale_denom = denom;
  jpeg_start_decompress(&d->src);
  const JDIMENSION x0 = JDIMENSION(rect.x_offset) / denom, y0 = JDIMENSION(rect.y_offset) / denom;
  // x0 lies below output_width, which rounds up where x0 rounds down, so the subtraction cannot
  // wrap. The floor of 1 is for thin frames: 4000x5 at an eighth would otherwise have no rows.
  const JDIMENSION fw = std::max<JDIMENSION>(1, std::min(d->src.output_width - x0, JDIMENSION(rect.width) / denom));
  const JDIMENSION fh = std::max<JDIMENSION>(1, std::min(d->src.output_height - y0, JDIMENSION(rect.height) / denom));
  JDIMENSION from = x0, across = fw;
  // Allowed only after the start and before any row is read. The codec moves from left to a block
  // edge and widens across to match, so the row buffer is sized after this call.
  jpeg_crop_scanline(&d->src, &from, &across);  // it may start further left
  if (y0 > 0 && jpeg_skip_scanlines(&d->src, y0) != y0) return false;
  const int channels = grey ? 1 : 3;
  d->line.resize(std::size_t(across) * channels);
  d->rgb.resize(std::size_t(fw) * fh * 3);
  for (JDIMENSION y = 0; y < fh; ++y) {
    JSAMPROW row = d->line.data();
    if (jpeg_read_scanlines(&d->src, &row, 1) != 1) return false;
    std::uint8_t* to = d->rgb.data() + std::size_t(y) * fw * 3;
    // Skips the extra pixels on the left: with x0 at 100 and from at 96, the frame starts 4 pixels
    // into the row.
    const JSAMPLE* at = d->line.data() + std::size_t(x0 - from) * channels;
    for (JDIMENSION x = 0; x < fw; ++x)
      for (int k = 0; k < 3; ++k) to[x * 3 + k] = at[x * channels + (grey ? 0 : k)];
  }
  d->width = static_cast<int>(fw);
  d->height = static_cast<int>(fh);
  // Damage in the data counts as warnings while rows are read, so the count means something only
  // here. The decode is left unfinished below the frame, and the caller destroys it.
  return d->err.pub.num_warnings == 0;
}

// Three bytes a pixel to a small baseline JPEG.
struct ThumbnailEncode {
  jpeg_compress_struct dst;
  TransformErrorMgr err;
  Reason reason;
  bool created = false;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

[[nodiscard]] bool encode(ThumbnailEncode* e, const std::vector<std::uint8_t>& rgb, int width, int height) {
  if (setjmp(e->err.jump_buffer)) return false;
  init_error_mgr(&e->err, &e->reason, 0);
  e->dst.err = &e->err.pub;
  jpeg_create_compress(&e->dst);
  e->created = true;
  jpeg_mem_dest(&e->dst, &e->out, &e->out_size);
  e->dst.image_width = static_cast<JDIMENSION>(width);
  e->dst.image_height = static_cast<JDIMENSION>(height);
  e->dst.input_components = 3;
  e->dst.in_color_space = JCS_RGB;
  // Needs in_color_space set already, and resets the quality and coding choices, so those follow
  // it.
  jpeg_set_defaults(&e->dst);
  jpeg_set_quality(&e->dst, 80, TRUE);
  e->dst.optimize_coding = TRUE;
  e->dst.write_JFIF_header = FALSE;  // inside an Exif block
  jpeg_start_compress(&e->dst, TRUE);
  for (int y = 0; y < height; ++y) {
    // The codec's interface takes non-const rows but only reads them here.
    auto* row = const_cast<JSAMPROW>(rgb.data() + std::size_t(y) * width * 3);
    jpeg_write_scanlines(&e->dst, &row, 1);
  }
  jpeg_finish_compress(&e->dst);
  return true;
}

}  // namespace

// Decodes, shrinks and encodes in turn; an empty result from a step ends it, after that step's
// codec object, file or buffer has been released.
std::vector<std::uint8_t> frame_thumbnail(const std::string& path, const CropRect& rect,
                                          const TransformControl& control) {
  RegionDecode d;
  const bool read = decode_region(&d, path.c_str(), rect, control);
  if (d.created) jpeg_destroy_decompress(&d.src);
  if (d.file) static_cast<void>(std::fclose(d.file));
  if (!read) return {};
  // The long side 160 pixels (or the frame's own), the other in proportion.
  const bool wide = rect.width >= rect.height;
  const int side = std::min(kThumbnailSide, wide ? d.width : d.height);
  // Proportions come from the rectangle, not from the decoded size with its rounding: 3000x2000
  // decodes to 375x250 and gives 160 by lround(106.67) = 107.
  const int width = wide ? side : std::max(1, int(std::lround(double(side) * rect.width / rect.height)));
  const int height = wide ? std::max(1, int(std::lround(double(side) * rect.height / rect.width))) : side;
  // The sizes are capped at what was decoded, as rounding can ask for more: 320x5 decodes at half
  // scale to 160x2, while the proportion gives lround(2.5) = 3 rows.
  const std::vector<std::uint8_t> small = area_reduce(
      d.width, d.height, std::min(width, d.width), std::min(height, d.height),
      std::size_t(std::min(width, d.width)) * 3, [&d](int y) { return d.rgb.data() + std::size_t(y) * d.width * 3; });
  if (small.empty()) return {};
  ThumbnailEncode e;
  const bool made = encode(&e, small, std::min(width, d.width), std::min(height, d.height));
  std::vector<std::uint8_t> out;
  if (made && e.out) out.assign(e.out, e.out + e.out_size);
  if (e.created) jpeg_destroy_compress(&e.dst);
  std::free(e.out);
  return out;
}

std::vector<std::uint8_t> with_new_thumbnail(const std::uint8_t* block, std::size_t length,
                                             const std::vector<std::uint8_t>& thumbnail) {
  constexpr std::size_t kHead = 6;  // "Exif\0\0"
  constexpr std::size_t kMarkerMost = 65533;
  std::vector<std::uint8_t> out(block, block + length);
  if (length <= kHead) return out;
  std::size_t at = 0, size = 0;
  if (!exif_thumbnail(out.data() + kHead, length - kHead, &at, &size)) {
    drop_exif_thumbnail(out.data() + kHead, length - kHead);  // whatever its directory held
    return out;
  }
  // Not a byte of the old picture stays.
  std::memset(out.data() + kHead + at, 0, size);
  // Decided before the resize, since it compares against the block's original length.
  const bool last = at + size == length - kHead;
  if (last) out.resize(kHead + at);
  std::size_t place = at;
  // A thumbnail that fits the old slot needs no size test, as the block does not grow. The old
  // bytes are already zeroed or cut off, so unlinking here leaves none of them behind.
  if (thumbnail.empty() || (!last && thumbnail.size() > size && out.size() + thumbnail.size() > kMarkerMost) ||
      (last && out.size() + thumbnail.size() > kMarkerMost)) {
    drop_exif_thumbnail(out.data() + kHead, out.size() - kHead);
    return out;
  }
  if (last || thumbnail.size() > size) {
    // With the old thumbnail cut off the end, this equals at. Otherwise the old slot stays behind
    // as zeros: in a block of 8006 bytes the new thumbnail starts at offset 8000.
    place = out.size() - kHead;
    out.insert(out.end(), thumbnail.begin(), thumbnail.end());
  } else {
    // What is left of the slot stays zero from the memset above.
    std::memcpy(out.data() + kHead + at, thumbnail.data(), thumbnail.size());
  }
  // Unlike in with_turned_thumbnail, the thumbnail may have moved, so its offset is written as
  // well as its length.
  set_exif_thumbnail_offset(out.data() + kHead, out.size() - kHead, static_cast<std::uint32_t>(place));
  set_exif_thumbnail_length(out.data() + kHead, out.size() - kHead, static_cast<std::uint32_t>(thumbnail.size()));
  return out;
}

}  // namespace quiltwin
