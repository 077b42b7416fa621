/*
 * Reads JPEG files through libjpeg, either whole into a bottom-up bitmap or just the header. Each
 * public function opens the file, sets up the error manager and calls a helper that holds the
 * setjmp; a codec error jumps back there and becomes a false return. The codec object, the file
 * and the bitmap belong to the caller of that helper, so they are released on one path whether it
 * succeeded or not.
 */
#include "document/decode.h"

#include <cstdio>

#include "transform/error_mgr.h"

namespace quiltwin {
namespace {

struct HeaderRead {
  jpeg_decompress_struct cinfo;
  TransformErrorMgr err;
  FILE* file;
};

bool read_header(HeaderRead* r, JpegInfo* info) {
  if (setjmp(r->err.jump_buffer)) return false;
  jpeg_create_decompress(&r->cinfo);
  jpeg_stdio_src(&r->cinfo, r->file);
  jpeg_read_header(&r->cinfo, TRUE);
  // No codec call follows jpeg_read_header, so a jump leaves info at its defaults.
  info->width = static_cast<int>(r->cinfo.image_width);
  info->height = static_cast<int>(r->cinfo.image_height);
  info->components = r->cinfo.num_components;
  info->block_width = 8 * r->cinfo.max_h_samp_factor;
  info->block_height = 8 * r->cinfo.max_v_samp_factor;
  return true;
}

struct Decode {
  jpeg_decompress_struct cinfo;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  FILE* file;
  DecodeFailure failure;
};

// The jump lands here; only plain data lives in this frame.
bool decode(Decode* d, int* block_width, int* block_height, DibHandle* out) {
  if (setjmp(d->err.jump_buffer)) {
    d->failure = DecodeFailure::CodecError;
    return false;
  }
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.mem->max_memory_to_use = static_cast<long>(dib_memory_limit());
  install_scan_limit(&d->cinfo, &d->progress);
  jpeg_stdio_src(&d->cinfo, d->file);
  jpeg_read_header(&d->cinfo, TRUE);
  // Kept from before the switch to BGR: the refusal below tests the codec's own choice, which is
  // RGB for a YCbCr file.
  const J_COLOR_SPACE space = d->cinfo.out_color_space;
  // The bitmap stores blue, green, red: the codec can deliver them in that
  // order, which spares a pass over every row.
  if (space == JCS_RGB) d->cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d->cinfo);
  *block_width = 8 * d->cinfo.max_h_samp_factor;
  *block_height = 8 * d->cinfo.max_v_samp_factor;
  if (space != JCS_RGB && space != JCS_GRAYSCALE) {
    d->failure = DecodeFailure::NonRgb;
    return false;
  }
  // One component gives 8 bits a pixel, three give 24.
  const int components = d->cinfo.num_components;
  *out = allocate_dib(d->cinfo.image_width, d->cinfo.image_height, static_cast<std::uint16_t>(8 * components));
  if (!*out) {
    d->failure = DecodeFailure::NoDibHandle;
    return false;
  }
  std::uint8_t* header = (*out)->data();
  const bool grey = d->cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if (grey) {
    std::uint8_t* table = header + kInfoHeaderSize;
    // Palette entries take four bytes; entry i becomes grey level i and its fourth byte is left
    // alone.
    for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<std::uint8_t>(i);
  }
  const std::size_t stride = static_cast<std::size_t>(dib_stride(header));
  std::uint8_t* pixels = dib_pixels(header);
  const JDIMENSION height = d->cinfo.image_height;
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    // The top line goes to the last row of the bottom-up bitmap.
    JSAMPROW row = pixels + (height - 1 - d->cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&d->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d->cinfo);
  return true;
}

}  // namespace

DibHandle decode_jpeg_file(const std::string& path, int& block_width, int& block_height, DecodeFailure* failure) {
  // Zeroed, so that jpeg_destroy_decompress finds no memory manager to free if creation itself
  // failed.
  Decode d{};
  DibHandle dib;
  d.failure = DecodeFailure::None;
  d.file = std::fopen(path.c_str(), "rb");
  if (!d.file) {
    if (failure) *failure = DecodeFailure::CannotOpen;
    return nullptr;
  }
  init_error_mgr(&d.err);
  // Set before the codec object is created, as creation already reports its errors through it.
  d.cinfo.err = &d.err.pub;
  clear_last_message();
  const bool ok = decode(&d, &block_width, &block_height, &dib);
  jpeg_destroy_decompress(&d.cinfo);
  std::fclose(d.file);
  // An error midway through the rows leaves a partly filled bitmap, which is dropped here.
  if (!ok) dib.reset();
  if (failure) *failure = ok ? DecodeFailure::None : d.failure;
  return dib;
}

JpegInfo read_jpeg_info(const std::string& path) {
  JpegInfo info;
  HeaderRead r{};
  r.file = std::fopen(path.c_str(), "rb");
  if (!r.file) return info;
  init_error_mgr(&r.err);
  r.cinfo.err = &r.err.pub;
  info.ok = read_header(&r, &info);
  jpeg_destroy_decompress(&r.cinfo);
  std::fclose(r.file);
  return info;
}

}  // namespace quiltwin
