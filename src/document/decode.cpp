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
  info->width = static_cast<int>(r->cinfo.image_width);
  info->height = static_cast<int>(r->cinfo.image_height);
  info->components = r->cinfo.num_components;
  info->block_width = 8 * r->cinfo.max_h_samp_factor;
  info->block_height = 8 * r->cinfo.max_v_samp_factor;
  return true;
}

}  // namespace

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
