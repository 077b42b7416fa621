// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/decode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/safe_output.h"
#include "core/transform/codec_setup.h"
#include "core/transform/error_mgr.h"
#include "core/transform/exif.h"
#include "core/transform/lossless.h"
#include "core/transform/page_warmer.h"
#include "core/transform/partial_source.h"

namespace quiltwin {
namespace {

// Reads JPEG data through libjpeg: whole pictures into bottom-up bitmaps, or just the header for
// size, orientation, thumbnail and colour profile. A picture given as a path or as bytes becomes a
// stream that decode_stream hands to decode. A fatal codec error jumps back to a setjmp, so the
// codec's state and the open file sit in a struct that outlives the jump, and are released on one
// path for success and failure alike. Markers have to be asked for before the header is read, as
// libjpeg otherwise drops their data.
struct HeaderRead {
  jpeg_decompress_struct cinfo;
  TransformErrorMgr err;
  FILE* file;
};

// The orientation tag of the first Exif block among the saved markers.
int orientation_of(j_decompress_ptr cinfo) {
  // The marker's data starts with a six-byte signature, and the block proper begins behind it.
  // When the first such block has no orientation, later ones are not tried.
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
    if (m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return exif_orientation(m->data + 6, m->data_length - 6);
  return 0;
}

// Needs the file and the error manager set up by the caller, who also destroys the codec and
// closes the file, on false too. After a codec error, info keeps what was filled in before it. The
// jump target ends with this function, so a caller must not go on to codec calls that can fail.
[[nodiscard]] bool read_header(HeaderRead* r, JpegInfo* info) {
  if (setjmp(r->err.jump_buffer)) return false;
  jpeg_create_decompress(&r->cinfo);
  jpeg_stdio_src(&r->cinfo, r->file);
  keep_markers(&r->cinfo, JPEG_APP0 + 1);
  jpeg_read_header(&r->cinfo, TRUE);
  info->orientation = orientation_of(&r->cinfo);
  info->width = static_cast<int>(r->cinfo.image_width);
  info->height = static_cast<int>(r->cinfo.image_height);
  info->components = r->cinfo.num_components;
  // A single component is coded block by block whatever its sampling says.
  const bool single = r->cinfo.num_components == 1;
  // Factors of 2 x 2 give blocks of 16 x 16 pixels, but 8 x 8 when there is one component.
  info->block_width = 8 * (single ? 1 : r->cinfo.max_h_samp_factor);
  info->block_height = 8 * (single ? 1 : r->cinfo.max_v_samp_factor);
  info->multi_scan = jpeg_has_multiple_scans(&r->cinfo);
  info->coefficient_bytes = coefficient_bytes(&r->cinfo);
  info->sampling = sampling_of(&r->cinfo);
  info->color_space = r->cinfo.jpeg_color_space;
  return true;
}

// The state of one decode, owned by decode_stream, so that a jump out of the codec leaves it
// usable for the clean-up.
struct Decode {
  jpeg_decompress_struct cinfo;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  PartialSource reader;  // reads it all; knows where damage was met
  FILE* file;
  long long file_bytes;
  TransformControl control;
  int reduce;
  DecodeResult* result;
  PageWarmer warmer;  // the bitmap's pages
};

// What the decoder holds besides the bitmap: a file of several scans is
// buffered whole as coefficients.
std::uint64_t decoder_bytes(j_decompress_ptr cinfo) {
  // A file of one scan is decoded as it is read, without this buffer.
  if (!jpeg_has_multiple_scans(cinfo)) return 0;
  std::uint64_t total = 0;
  for (int i = 0; i < cinfo->num_components; ++i) {
    const jpeg_component_info& c = cinfo->comp_info[i];
    // The component's width in 8 x 8 blocks, rounded up: an image 100 wide, with factor 1 where
    // the highest is 2, gives 115 / 16 = 7.
    const std::uint64_t w = (std::uint64_t(cinfo->image_width) * c.h_samp_factor + 8 * cinfo->max_h_samp_factor - 1) /
                            (8 * cinfo->max_h_samp_factor);
    const std::uint64_t h = (std::uint64_t(cinfo->image_height) * c.v_samp_factor + 8 * cinfo->max_v_samp_factor - 1) /
                            (8 * cinfo->max_v_samp_factor);
    // The added factors cover the padding to whole interleaved units, which is less than one
    // factor each way.
    total += (w + c.h_samp_factor) * (h + c.v_samp_factor) * sizeof(JBLOCK);
  }
  return total;
}

// The jump lands here; only plain data lives in this frame.
[[nodiscard]] bool decode(Decode* d) {
  DecodeResult* r = d->result;
  if (setjmp(d->err.jump_buffer)) {
    r->failure = DecodeFailure::CodecError;
    return false;
  }
  jpeg_create_decompress(&d->cinfo);
  // The memory manager exists only once the codec has been created.
  d->cinfo.mem->max_memory_to_use = static_cast<long>(d->control.memory_limit);
  install_scan_limit(&d->cinfo, &d->progress);
  install_partial_source(&d->cinfo, &d->reader, d->file, &d->err);
  keep_markers(&d->cinfo, JPEG_APP0 + 1);
  jpeg_read_header(&d->cinfo, TRUE);
  r->orientation = orientation_of(&d->cinfo);
  const bool single = d->cinfo.num_components == 1;  // coded block by block
  r->block_width = 8 * (single ? 1 : d->cinfo.max_h_samp_factor);
  r->block_height = 8 * (single ? 1 : d->cinfo.max_v_samp_factor);
  r->image_width = static_cast<int>(d->cinfo.image_width);
  r->image_height = static_cast<int>(d->cinfo.image_height);
  // jpeg_read_header sets the scale to its default, so ours has to come after it. The calculation
  // then gives the output size before decoding starts: 4001 pixels at a quarter become 1001.
  d->cinfo.scale_num = 1;
  d->cinfo.scale_denom = static_cast<unsigned>(d->reduce);
  jpeg_calc_output_dimensions(&d->cinfo);
  const JDIMENSION out_w = d->cinfo.output_width, out_h = d->cinfo.output_height;
  const J_COLOR_SPACE space = d->cinfo.out_color_space;
  const int components = space == JCS_GRAYSCALE ? 1 : 3;
  const std::uint64_t buffered = decoder_bytes(&d->cinfo);
  // The full bitmap's need, even for a reduced first look: the full decode
  // follows it, and a declared size is judged as declared.
  const std::uint64_t needed =
      dib_bytes(d->cinfo.image_width, d->cinfo.image_height, static_cast<std::uint16_t>(8 * components)) + buffered;
  // Judged before jpeg_start_decompress, which for a file of several scans already reads and
  // buffers them all.
  const BudgetVerdict verdict =
      check_budget(d->control, needed, d->cinfo.image_width, d->cinfo.image_height, d->file_bytes, &r->reason);
  if (verdict != BudgetVerdict::Fits) {
    r->failure = DecodeFailure::NoDibHandle;
    r->likely_bomb = verdict == BudgetVerdict::LikelyBomb;
    return false;
  }
  // The bitmap stores blue, green, red: the codec can deliver them in that
  // order, which spares a pass over every row.
  if (space == JCS_RGB) d->cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d->cinfo);
  // libjpeg delivers CMYK and YCCK files as CMYK by default, so those end here, with the file's
  // own colour space named in the reason.
  if (space != JCS_RGB && space != JCS_GRAYSCALE) {
    r->failure = DecodeFailure::NonRgb;
    r->reason = reason_of(ReasonCode::UnsupportedColour, {}, color_space_name(d->cinfo.jpeg_color_space));
    return false;
  }
  // Sized for the reduced output, within what the coefficient buffer leaves of the limit.
  r->dib = allocate_dib(out_w, out_h, static_cast<std::uint16_t>(8 * components), d->control.memory_limit - buffered);
  if (!r->dib) {
    r->failure = DecodeFailure::NoDibHandle;
    return false;
  }
  std::uint8_t* header = r->dib->data();
  const bool grey = d->cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if (grey) {
    std::uint8_t* table = header + kInfoHeaderSize;
    // An identity table: a stored byte is its own grey level, index i showing i, i, i.
    for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<std::uint8_t>(i);
  }
  const std::size_t stride = static_cast<std::size_t>(dib_stride(header));
  std::uint8_t* pixels = dib_pixels(header);
  const JDIMENSION height = d->cinfo.output_height;
  // The bitmap is new memory, faulted in beside the decoding: from its end,
  // where the top lines go.
  constexpr std::size_t kChunk = 8 << 20;
  // For 20 MiB the pieces start at 12, 4 and 0 MiB, the last being the short one.
  for (std::size_t end = stride * height; end > 0;) {
    const std::size_t start = end > kChunk ? end - kChunk : 0;
    d->warmer.add(pixels + start, end - start);
    end = start;
  }
  d->warmer.start();
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    // The top line goes to the last row of the bottom-up bitmap.
    JSAMPROW row = pixels + (height - 1 - d->cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&d->cinfo, &row, 1);
  }
  // libjpeg accepts this only after the last line has been read, which the loop above ensures.
  jpeg_finish_decompress(&d->cinfo);
  return true;
}

}  // namespace

namespace {

// Decodes what file holds (file_bytes long), closing it.
DecodeResult decode_stream(FILE* file, long long file_bytes, const TransformControl& control, int reduce) {
  DecodeResult result;
  // Zeroed, so that jpeg_destroy_decompress finds no memory manager and has nothing to free if
  // creation itself fails.
  Decode d{};
  d.result = &result;
  d.control = control;
  // Other values mean full size: 3 becomes 1.
  d.reduce = reduce == 2 || reduce == 4 || reduce == 8 ? reduce : 1;
  d.file = file;
  d.file_bytes = file_bytes;
  init_error_mgr(&d.err, &result.reason, control.max_scans);
  d.err.cancel = control.cancel;
  // Set before decode creates the codec: jpeg_create_decompress keeps this pointer while clearing
  // the struct, and may already report through it.
  d.cinfo.err = &d.err.pub;
  const bool ok = decode(&d);
  // The warmer was given addresses inside the bitmap, so it is finished before a failed decode
  // drops the bitmap below.
  d.warmer.finish();
  result.warnings = static_cast<int>(d.err.pub.num_warnings);
  result.damaged_at = d.err.first_warning_at;
  jpeg_destroy_decompress(&d.cinfo);
  static_cast<void>(std::fclose(d.file));
  // A picture cut short by a fatal error is not handed out, while one that only raised warnings
  // keeps its bitmap.
  if (!ok) result.dib.reset();
  return result;
}

}  // namespace

DecodeResult decode_jpeg_file(const std::string& path, const TransformControl& control, int reduce) {
  long long bytes = 0;
  Reason why;
  // The length found here goes on to the budget check, which weighs it against the size the
  // picture declares.
  FILE* file = open_input(path, &why, &bytes, FileUse::None);
  if (!file) {
    DecodeResult result;
    result.reason = why;
    result.failure = DecodeFailure::CannotOpen;
    return result;
  }
  return decode_stream(file, bytes, control, reduce);
}

// The stream is opened for reading only, so the const_cast lets nothing be written. The bytes must
// stay in place until this returns.
DecodeResult decode_jpeg_bytes(const std::uint8_t* data, std::size_t size, const TransformControl& control,
                               int reduce) {
  // A stream over the bytes, so that the one decode reads them as a file.
  FILE* file = size ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : nullptr;
  // Null for no bytes as well as for a failed fmemopen; size tells the two apart in the reason.
  if (!file) {
    DecodeResult result;
    result.reason = size ? system_reason(errno, FileUse::None, "") : reason_of(ReasonCode::EmptyFile);
    result.failure = DecodeFailure::CannotOpen;
    return result;
  }
  return decode_stream(file, static_cast<long long>(size), control, reduce);
}

JpegInfo read_jpeg_info(const std::string& path) {
  JpegInfo info;
  HeaderRead r{};
  r.file = open_input(path, &info.reason, nullptr, FileUse::None);
  if (!r.file) return info;
  init_error_mgr(&r.err, &info.reason, TransformControl{}.max_scans);
  r.cinfo.err = &r.err.pub;
  // After a codec error the other fields may be only partly filled, so ok has to be looked at
  // first.
  info.ok = read_header(&r, &info);
  jpeg_destroy_decompress(&r.cinfo);
  static_cast<void>(std::fclose(r.file));
  return info;
}

// Failures are not reported: the reason stays local, and an empty jpeg means no thumbnail. The
// photo's size and orientation are filled whenever the header could be read, thumbnail or not.
ExifThumbnail read_exif_thumbnail(const std::string& path) {
  ExifThumbnail thumb;
  Reason why;
  HeaderRead r{};
  r.file = open_input(path, &why);
  if (!r.file) return thumb;
  init_error_mgr(&r.err, &why, TransformControl{}.max_scans);
  r.cinfo.err = &r.err.pub;
  JpegInfo info;
  if (read_header(&r, &info)) {
    thumb.photo_width = info.width;
    thumb.photo_height = info.height;
    thumb.orientation = info.orientation;
    for (jpeg_saved_marker_ptr m = r.cinfo.marker_list; m; m = m->next) {
      if (m->data_length <= 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
      std::size_t at = 0, size = 0;
      // Position and size are checked against the block before copying: in a marker of 1006 bytes,
      // position 200 allows at most 800.
      if (exif_thumbnail(m->data + 6, m->data_length - 6, &at, &size) && size > 0 && at + size <= m->data_length - 6)
        thumb.jpeg.assign(m->data + 6 + at, m->data + 6 + at + size);
      // Only the first Exif block counts, as in orientation_of.
      break;
    }
  }
  jpeg_destroy_decompress(&r.cinfo);
  static_cast<void>(std::fclose(r.file));
  return thumb;
}

std::vector<std::uint8_t> read_icc_profile(const std::string& path) {
  std::vector<std::uint8_t> profile;
  Reason why;
  HeaderRead r{};
  r.file = open_input(path, &why);
  if (!r.file) return profile;
  init_error_mgr(&r.err, &why, TransformControl{}.max_scans);
  r.cinfo.err = &r.err.pub;
  jpeg_create_decompress(&r.cinfo);
  // The jump target is set here rather than through read_header, because the profile call after
  // the header can fail in the codec too.
  if (!setjmp(r.err.jump_buffer)) {
    jpeg_stdio_src(&r.cinfo, r.file);
    keep_markers(&r.cinfo, JPEG_APP0 + 2);
    jpeg_read_header(&r.cinfo, TRUE);
    JOCTET* data = nullptr;
    unsigned int length = 0;
    // A profile may be split over several APP2 markers; libjpeg joins them in a malloc'd buffer
    // that the caller frees. A missing or inconsistent one leaves the result empty.
    if (jpeg_read_icc_profile(&r.cinfo, &data, &length) && data) profile.assign(data, data + length);
    std::free(data);
  }
  jpeg_destroy_decompress(&r.cinfo);
  static_cast<void>(std::fclose(r.file));
  return profile;
}

// Auto is first turned into the rotation the Exif orientation asks for. The info should come from
// a read that succeeded, since its picture and block sizes go straight into the plan.
RotationPlan plan_rotation_of(const JpegInfo& info, Rotation rotation, bool trim) {
  if (rotation == Rotation::Auto) rotation = rotation_for_orientation(info.orientation);
  return plan_rotation(rotation, static_cast<std::uint32_t>(info.width), static_cast<std::uint32_t>(info.height),
                       info.block_width, info.block_height, trim);
}

}  // namespace quiltwin
