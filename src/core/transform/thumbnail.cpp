/*
 * Turns a small JPEG in memory by moving its coefficient blocks, and puts the result back into the
 * Exif block it came from. with_turned_thumbnail locates the JPEG in a copy of the block and hands
 * it to turned_jpeg, which sets the options, lets run drive decoder and encoder, then destroys
 * both. An empty vector reports a failure, and the block then loses its link to the thumbnail.
 */
#include "core/transform/thumbnail.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "core/transform/codec_setup.h"
#include "core/transform/error_mgr.h"
#include "core/transform/exif.h"
#include "core/transform/lossless.h"

namespace quiltwin {
namespace {

// Everything one turn in memory holds, across the codec's jumps.
struct MemoryTurn {
  jpeg_decompress_struct src;
  jpeg_compress_struct dst;
  TransformErrorMgr src_err, dst_err;
  jpeg_progress_mgr progress;
  std::string message;
  TransformControl control;
  TransformOptions info;
  bool src_created = false, dst_created = false;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

[[nodiscard]] bool run(MemoryTurn* t, const std::uint8_t* bytes, std::size_t size) {
  // A fatal codec error jumps back here and becomes false; cleanup is left to the caller, which
  // goes by the created flags.
  if (setjmp(t->src_err.jump_buffer)) return false;
  if (setjmp(t->dst_err.jump_buffer)) return false;
  create_decoder(&t->src, &t->src_err, &t->progress, &t->message, t->control);
  t->src_created = true;
  jpeg_mem_src(&t->src, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&t->src, TRUE);
  // Must come before jpeg_read_coefficients, which allocates the virtual arrays requested so far.
  lossless_request_workspace(&t->src, &t->info);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&t->src);
  if (t->src_err.pub.num_warnings) return false;  // damaged: not re-encoded
  init_error_mgr(&t->dst_err, &t->message, t->control.max_scans);
  t->dst.err = &t->dst_err.pub;
  jpeg_create_compress(&t->dst);
  t->dst_created = true;
  jpeg_copy_critical_parameters(&t->src, &t->dst);
  jvirt_barray_ptr* out_arrays = lossless_adjust_parameters(&t->src, &t->dst, arrays, &t->info);
  set_coding(&t->dst, CODING_OPTIMIZED);  // a thumbnail is kept small
  jpeg_mem_dest(&t->dst, &t->out, &t->out_size);
  // This only starts the file; jpeg_finish_compress writes the blocks, so lossless_execute can
  // still fill the arrays in between.
  jpeg_write_coefficients(&t->dst, out_arrays);
  lossless_execute(&t->src, &t->dst, arrays, &t->info);
  jpeg_finish_compress(&t->dst);
  // Releases the decoder's arrays, so it has to wait until the encoder has finished.
  jpeg_finish_decompress(&t->src);
  return t->dst_err.pub.num_warnings == 0;
}

}  // namespace

std::vector<std::uint8_t> turned_jpeg(const std::uint8_t* bytes, std::size_t size, Rotation rotation,
                                      const TransformControl& control) {
  MemoryTurn t;
  t.control = control;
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
  if (exif_thumbnail(tiff, tiff_length, &at, &size)) turned = turned_jpeg(tiff + at, size, rotation, control);
  // With at 1000 and size 5000 in 6000 bytes of TIFF data the thumbnail is last, so 5200 bytes may
  // replace it (6 + 1000 + 5200 = 6206); with data after it they may not.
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
    // Zeros fill the rest of the old room, so whatever follows keeps its offset.
    std::memset(tiff + at + turned.size(), 0, size - turned.size());
  }
  // Starts from out again, as the insert may have moved the buffer and left tiff dangling.
  set_exif_thumbnail_length(out.data() + kHead, out.size() - kHead, static_cast<std::uint32_t>(turned.size()));
  return out;
}

}  // namespace quiltwin
