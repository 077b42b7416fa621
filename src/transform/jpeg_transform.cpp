/*
 * Crops a JPEG or pastes one into another by moving coefficients from decoder to encoder, without
 * decoding to pixels. The two public entry points reset the last message and the completion flag,
 * fill an Operation and hand it to run_crop or run_drop. These set one jump point per codec
 * object, read all coefficients, close the source and only then open the destination. A failure
 * inside the codec lands at a jump point, where release frees whatever exists so far. The memory
 * limit, completion flag and last message are process-wide and describe the most recent operation.
 */
#include "transform/jpeg_transform.h"

#include <jerror.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "transform/error_mgr.h"
#include "transform/lossless.h"

namespace quiltwin {

std::uint64_t default_memory_limit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // Falls back to 1 GiB when the system does not report its memory. Otherwise 4194304 pages of
  // 4096 bytes, 16 GiB, give a limit of 4 GiB.
  if (pages <= 0 || page_size <= 0) return std::uint64_t(1) << 30;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 4;
}

namespace {

std::uint64_t g_memory_limit = default_memory_limit();
// Set only by close_destination, so an operation that unwinds earlier leaves it false.
bool g_completed = false;

// No object with a destructor may be alive across the jump.
[[noreturn]] void unwind_open_failure(j_common_ptr cinfo, const char* what, const char* path) {
  char message[JMSG_LENGTH_MAX + 4096];
  // snprintf cuts the text to the buffer, so a very long path shortens the message instead of
  // overrunning it.
  std::snprintf(message, sizeof message, "Cannot open %s %s: %s", what, path, std::strerror(errno));
  unwind_with_message(cinfo, message);
}

// Must run before jpeg_read_header, which drops markers nobody asked to keep. The limit 0xFFFF
// exceeds the 65533 data bytes a marker can hold, so none is truncated. COPY_ALL keeps comments as
// well as APP0 to APP15.
void setup_marker_saving(j_decompress_ptr srcinfo, int copy_option) {
  if (copy_option != COPY_NONE) jpeg_save_markers(srcinfo, JPEG_COM, 0xFFFF);
  if (copy_option == COPY_ALL)
    for (int n = 0; n < 16; ++n) jpeg_save_markers(srcinfo, JPEG_APP0 + n, 0xFFFF);
}

// Marker data has no terminating zero, hence the length test before memcmp. That test is fixed at
// 5 bytes, so n must not exceed 5.
bool starts_with(const jpeg_saved_marker_ptr m, const char* id, unsigned n) {
  return m->data_length >= 5 && std::memcmp(m->data, id, n) == 0;
}

// Copies the kept markers, except a JFIF or Adobe marker that the encoder
// writes itself.
void write_saved_markers(j_decompress_ptr srcinfo, j_compress_ptr dstinfo) {
  for (jpeg_saved_marker_ptr m = srcinfo->marker_list; m; m = m->next) {
    // The five bytes compared include the zero after "JFIF", so other APP0 markers, such as JFXX
    // extensions, are still copied.
    if (dstinfo->write_JFIF_header && m->marker == JPEG_APP0 && starts_with(m, "JFIF", 5))
      continue;
    if (dstinfo->write_Adobe_marker && m->marker == JPEG_APP0 + 14 && starts_with(m, "Adobe", 5))
      continue;
    jpeg_write_marker(dstinfo, m->marker, m->data, m->data_length);
  }
}

// Must follow jpeg_copy_critical_parameters, which resets the encoder to its defaults. Arithmetic
// coding uses no Huffman tables, so optimize_coding matters only in the other branch, where every
// value but CODING_STANDARD turns it on.
void set_coding(j_compress_ptr dstinfo, int coding_method) {
  if (coding_method == CODING_ARITHMETIC) dstinfo->arith_code = TRUE;
  else dstinfo->optimize_coding = coding_method != CODING_STANDARD;
}

void write_comment(j_compress_ptr dstinfo, const char* comment, std::size_t length) {
  // An empty comment writes no marker at all.
  if (length)
    jpeg_write_marker(dstinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment),
                      static_cast<unsigned>(length));
}

// Compressor and decompressor structs begin with the same common fields, so a pointer to either
// can be viewed this way.
j_common_ptr common(void* cinfo) { return static_cast<j_common_ptr>(cinfo); }

// Everything one operation holds. It lives in the caller of the function
// that sets the jump points, so its fields keep their values across a jump.
struct Operation {
  const char* src_path;
  const char* drop_path;
  const char* dst_path;
  const char* comment;
  std::size_t comment_length;
  int coding_method;
  int copy_option;
  TransformOptions info;
  jpeg_decompress_struct src;
  jpeg_decompress_struct drop;
  jpeg_compress_struct dst;
  TransformErrorMgr src_err, drop_err, dst_err;
  jpeg_progress_mgr src_progress, drop_progress;
  // Tell release which codec objects exist. Each is set only after its create call returns and
  // cleared once the object is destroyed.
  bool src_created, drop_created, dst_created;
  FILE* file;       // source or base, then destination
  FILE* drop_file;  // drop image
};

// Works at any stage of an operation, because the Operation starts zeroed and each flag or pointer
// is reset when its resource goes. A second call does nothing.
void release(Operation* op) {
  if (op->dst_created) jpeg_destroy_compress(&op->dst);
  if (op->drop_created) jpeg_destroy_decompress(&op->drop);
  if (op->src_created) jpeg_destroy_decompress(&op->src);
  op->dst_created = op->drop_created = op->src_created = false;
  if (op->file) std::fclose(op->file);
  if (op->drop_file) std::fclose(op->drop_file);
  op->file = op->drop_file = nullptr;
}

void create_decoder(jpeg_decompress_struct* cinfo, TransformErrorMgr* err, jpeg_progress_mgr* progress,
                    bool* created) {
  // jpeg_create_decompress keeps err but clears most other fields, so err is set before it, and
  // the memory limit and progress hook after it. The limit must be in place before the
  // coefficients are read.
  cinfo->err = &err->pub;
  jpeg_create_decompress(cinfo);
  *created = true;
  cinfo->mem->max_memory_to_use = static_cast<long>(g_memory_limit);
  install_scan_limit(cinfo, progress);
}

// The codec object passed as cinfo decides which jump buffer a failed open uses, so its err must
// already be set and its jump point armed.
FILE* open_or_unwind(void* cinfo, const char* path, const char* mode, const char* what) {
  FILE* f = std::fopen(path, mode);
  if (!f) unwind_open_failure(common(cinfo), what, path);
  return f;
}

// From the opened, closed source to the finished destination.
void write_destination(Operation* op, jvirt_barray_ptr* src_arrays, jvirt_barray_ptr* out_arrays) {
  op->file = open_or_unwind(&op->dst, op->dst_path, "wb", "destination");
  jpeg_stdio_dest(&op->dst, op->file);
  jpeg_write_coefficients(&op->dst, out_arrays);
  write_comment(&op->dst, op->comment, op->comment_length);
  write_saved_markers(&op->src, &op->dst);
  lossless_execute(&op->src, &op->dst, src_arrays, &op->info);
  jpeg_finish_compress(&op->dst);
}

// A stream that fails to flush on close has not written the file.
bool close_destination(Operation* op) {
  const bool closed = std::fclose(op->file) == 0;
  // fclose ends the stream even when it fails, so the pointer is cleared either way and cannot be
  // closed twice.
  op->file = nullptr;
  if (!closed) {
    set_last_message(std::string("Cannot write ") + op->dst_path + ": " + std::strerror(errno));
    std::fprintf(stderr, "%s\n", last_transform_message().c_str());
  }
  // Warnings play no part here: a run that returns false because of them still counts as completed
  // if the file closed properly.
  g_completed = closed;
  return closed;
}

// Both jump points are armed before any codec object is created, so even a failing create call has
// somewhere to land. Errors raised on the source arrive at the first, those on the destination at
// the second, and both clean up alike.
bool run_crop(Operation* op) {
  init_error_mgr(&op->src_err);
  init_error_mgr(&op->dst_err);
  if (setjmp(op->src_err.jump_buffer)) {
    release(op);
    return false;
  }
  if (setjmp(op->dst_err.jump_buffer)) {
    release(op);
    return false;
  }
  create_decoder(&op->src, &op->src_err, &op->src_progress, &op->src_created);
  op->dst.err = &op->dst_err.pub;
  jpeg_create_compress(&op->dst);
  op->dst_created = true;

  op->file = open_or_unwind(&op->src, op->src_path, "rb", "source");
  jpeg_stdio_src(&op->src, op->file);
  setup_marker_saving(&op->src, op->copy_option);
  jpeg_read_header(&op->src, TRUE);
  // Comes before jpeg_read_coefficients because the codec allocates its requested virtual arrays
  // during that call.
  lossless_request_workspace(&op->src, &op->info);
  jvirt_barray_ptr* src_arrays = jpeg_read_coefficients(&op->src);
  jpeg_copy_critical_parameters(&op->src, &op->dst);
  jvirt_barray_ptr* out_arrays = lossless_adjust_parameters(&op->src, &op->dst, src_arrays, &op->info);
  set_coding(&op->dst, op->coding_method);
  // All of the source is in memory now, so the destination may be the
  // same file.
  std::fclose(op->file);
  op->file = nullptr;

  write_destination(op, src_arrays, out_arrays);
  jpeg_destroy_compress(&op->dst);
  op->dst_created = false;
  // The source file is already closed, but jpeg_read_coefficients has read through the end of the
  // image, so this needs no more input. It frees the coefficient arrays, so it must wait until the
  // encoder has finished.
  jpeg_finish_decompress(&op->src);
  jpeg_destroy_decompress(&op->src);
  op->src_created = false;
  const long warnings = op->src_err.pub.num_warnings + op->dst_err.pub.num_warnings;
  // close_destination stands on the left so that it runs even when warnings already make the
  // result false.
  return close_destination(op) && warnings == 0;
}

// Follows the same steps as run_crop with a second decoder for the pasted image. Only the base has
// its markers saved, so the pasted image's comments and APP markers do not reach the result.
bool run_drop(Operation* op) {
  init_error_mgr(&op->src_err);
  init_error_mgr(&op->drop_err);
  init_error_mgr(&op->dst_err);
  if (setjmp(op->src_err.jump_buffer)) {
    release(op);
    return false;
  }
  if (setjmp(op->drop_err.jump_buffer)) {
    release(op);
    return false;
  }
  if (setjmp(op->dst_err.jump_buffer)) {
    release(op);
    return false;
  }
  create_decoder(&op->src, &op->src_err, &op->src_progress, &op->src_created);
  create_decoder(&op->drop, &op->drop_err, &op->drop_progress, &op->drop_created);
  op->dst.err = &op->dst_err.pub;
  jpeg_create_compress(&op->dst);
  op->dst_created = true;

  op->file = open_or_unwind(&op->src, op->src_path, "rb", "base");
  op->drop_file = open_or_unwind(&op->drop, op->drop_path, "rb", "drop image");
  jpeg_stdio_src(&op->src, op->file);
  jpeg_stdio_src(&op->drop, op->drop_file);
  setup_marker_saving(&op->src, op->copy_option);
  jpeg_read_header(&op->src, TRUE);
  jpeg_read_header(&op->drop, TRUE);
  // The region takes the size of the pasted image, known only once its header is read: a 16x16
  // image gives a 16x16 region. The workspace request below uses info, so these fields must be set
  // first.
  op->info.region_width = op->drop.image_width;
  op->info.region_width_code = REGION_FROM_START;
  op->info.region_height = op->drop.image_height;
  op->info.region_height_code = REGION_FROM_START;
  op->info.drop_source = &op->drop;
  lossless_request_workspace(&op->src, &op->info);
  jvirt_barray_ptr* src_arrays = jpeg_read_coefficients(&op->src);
  // These arrays belong to the drop decoder, which therefore stays alive until write_destination
  // returns.
  op->info.drop_arrays = jpeg_read_coefficients(&op->drop);
  jpeg_copy_critical_parameters(&op->src, &op->dst);
  jvirt_barray_ptr* out_arrays = lossless_adjust_parameters(&op->src, &op->dst, src_arrays, &op->info);
  set_coding(&op->dst, op->coding_method);
  std::fclose(op->file);
  op->file = nullptr;

  write_destination(op, src_arrays, out_arrays);
  jpeg_destroy_compress(&op->dst);
  op->dst_created = false;
  jpeg_finish_decompress(&op->drop);
  jpeg_destroy_decompress(&op->drop);
  op->drop_created = false;
  jpeg_finish_decompress(&op->src);
  jpeg_destroy_decompress(&op->src);
  op->src_created = false;
  const long warnings = op->src_err.pub.num_warnings + op->drop_err.pub.num_warnings +
                        op->dst_err.pub.num_warnings;
  // Kept in a variable so that the drop file is closed whatever the outcome.
  const bool closed = close_destination(op);
  std::fclose(op->drop_file);
  op->drop_file = nullptr;
  return closed && warnings == 0;
}

void fill_region(TransformOptions* info, TransformKind kind) {
  info->kind = kind;
  info->allow_lossy = FALSE;
  info->luma_only = FALSE;
  info->region_given = TRUE;
}

}  // namespace

bool crop_jpeg_file(const std::string& src_path, const std::string& dst_path, int x_offset,
                    int y_offset, int width, int height, const std::string& comment,
                    int coding_method, int copy_option) {
  clear_last_message();
  g_completed = false;
  Operation op{};
  // The Operation borrows these character pointers; the caller's strings outlive it because
  // run_crop finishes before this function returns.
  op.src_path = src_path.c_str();
  op.dst_path = dst_path.c_str();
  op.comment = comment.c_str();
  op.comment_length = comment.size();
  op.coding_method = coding_method;
  op.copy_option = copy_option;
  fill_region(&op.info, TRANSFORM_CROP);
  // JDIMENSION is unsigned, so an offset of -1 becomes 4294967295.
  op.info.region_x = static_cast<JDIMENSION>(x_offset);
  op.info.region_y = static_cast<JDIMENSION>(y_offset);
  op.info.region_width = static_cast<JDIMENSION>(width);
  op.info.region_height = static_cast<JDIMENSION>(height);
  op.info.region_x_code = op.info.region_y_code = REGION_FROM_START;
  op.info.region_width_code = op.info.region_height_code = REGION_FROM_START;
  return run_crop(&op);
}

bool drop_jpeg_file(const std::string& base_path, const std::string& drop_path,
                    const std::string& dst_path, RegionCode x_code, int x_offset, RegionCode y_code,
                    int y_offset, const std::string& comment, int coding_method,
                    int copy_option) {
  clear_last_message();
  g_completed = false;
  Operation op{};
  op.src_path = base_path.c_str();
  op.drop_path = drop_path.c_str();
  op.dst_path = dst_path.c_str();
  op.comment = comment.c_str();
  op.comment_length = comment.size();
  op.coding_method = coding_method;
  op.copy_option = copy_option;
  // Width and height stay zero here; run_drop fills them in from the pasted image's header.
  fill_region(&op.info, TRANSFORM_DROP);
  op.info.region_x = static_cast<JDIMENSION>(x_offset);
  op.info.region_x_code = x_code;
  op.info.region_y = static_cast<JDIMENSION>(y_offset);
  op.info.region_y_code = y_code;
  return run_drop(&op);
}

std::uint64_t coefficient_memory_limit() { return g_memory_limit; }

// Applies to decoders created from now on; an existing one keeps the limit it was given.
void set_coefficient_memory_limit(std::uint64_t bytes) { g_memory_limit = bytes; }

bool last_transform_completed() { return g_completed; }

std::string with_transform_message(const std::string& what) {
  const std::string& m = last_transform_message();
  return m.empty() ? what : what + ": " + m;
}

}  // namespace quiltwin
