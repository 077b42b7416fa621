// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the fuzz targets: inputs go through real files, as in use.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>  // after the codec header it needs

#include "core/document/dib.h"
#include "core/transform/jpeg_transform.h"

namespace quiltwin::fuzz {

// A file of this process, rewritten for every input.
inline std::string scratch(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/quiltwin-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

inline std::vector<std::uint8_t> get(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::getc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

// The three files of a join input: bytes 1-4 give the lengths of the first
// two (cut to what there is), the third is the rest; each is written to
// its path. The first byte is the caller's.
struct Span {
  const std::uint8_t* data;
  std::size_t size;
};
inline std::vector<Span> put_three_files(const std::uint8_t* data, std::size_t size, const std::string* paths) {
  std::vector<Span> spans;
  std::size_t rest = size - 5, at = 5;
  const std::size_t lengths[2] = {(std::size_t(data[1]) << 8) | data[2], (std::size_t(data[3]) << 8) | data[4]};
  for (int i = 0; i < 3; ++i) {
    const std::size_t n = i < 2 ? std::min(lengths[i], rest) : rest;
    put(paths[i], data + at, n);
    spans.push_back({data + at, n});
    at += n;
    rest -= n;
  }
  return spans;
}

namespace detail {
struct Decoder {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  std::jmp_buf jump;
};
inline void jump_out(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Decoder*>(reinterpret_cast<char*>(cinfo) - offsetof(Decoder, cinfo))->jump, 1);
}
inline void quiet(j_common_ptr) {}
// Counts the warnings about the image; those about what an APP marker says
// (an odd JFIF version, an unknown Adobe transform) concern a
// marker copied as the source had it, and do not count.
inline void count_warnings(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
  ++cinfo->err->num_warnings;
}
enum class Outcome { Clean, Warned, Failed, Unsupported };
// Every block entropy-decoded, and then (pixels) every row reconstructed.
inline Outcome decode_all(Decoder* d, FILE* f, bool pixels, std::vector<JSAMPLE>* row) {
  if (setjmp(d->jump)) {
    // Features the codec has no pixel path for (fractional sampling): the
    // source had them as well; the blocks are what a lossless tool keeps.
    const int code = d->err.msg_code;
    return code == JERR_FRACT_SAMPLE_NOTIMPL || code == JERR_NOTIMPL ? Outcome::Unsupported : Outcome::Failed;
  }
  jpeg_create_decompress(&d->cinfo);
  jpeg_stdio_src(&d->cinfo, f);
  jpeg_read_header(&d->cinfo, TRUE);
  if (!pixels) {
    jpeg_read_coefficients(&d->cinfo);
  } else {
    jpeg_start_decompress(&d->cinfo);
    row->resize(std::size_t(d->cinfo.output_width) * d->cinfo.output_components);
    JSAMPROW r = row->data();
    while (d->cinfo.output_scanline < d->cinfo.output_height) jpeg_read_scanlines(&d->cinfo, &r, 1);
  }
  jpeg_finish_decompress(&d->cinfo);
  return d->err.num_warnings == 0 ? Outcome::Clean : Outcome::Warned;
}
inline Outcome decode_file(const std::string& path, bool pixels) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Outcome::Failed;
  Decoder d{};
  d.cinfo.err = jpeg_std_error(&d.err);
  d.err.error_exit = jump_out;
  d.err.output_message = quiet;
  d.err.emit_message = count_warnings;
  std::vector<JSAMPLE> row;
  const Outcome o = decode_all(&d, f, pixels, &row);
  jpeg_destroy_decompress(&d.cinfo);
  std::fclose(f);
  return o;
}
}  // namespace detail

// Whether a written file decodes in full without a single warning: every
// block, and every pixel where the codec can reconstruct them at all.
inline bool decodes_cleanly(const std::string& path) {
  if (detail::decode_file(path, false) != detail::Outcome::Clean) return false;
  const detail::Outcome pixels = detail::decode_file(path, true);
  return pixels == detail::Outcome::Clean || pixels == detail::Outcome::Unsupported;
}

// What an operation must leave: a clean file when it says it wrote one, the
// old bytes when not.
inline void check_output(bool written, const std::string& path, const std::vector<std::uint8_t>& old) {
  if (written ? !decodes_cleanly(path) : get(path) != old) __builtin_trap();
}

inline const std::vector<std::uint8_t>& sentinel() {
  static const std::vector<std::uint8_t> bytes = {'o', 'l', 'd'};
  return bytes;
}

// Small limits, so that huge declarations fail as they would on a small
// machine instead of tripping the fuzzer's own memory limit.
inline TransformControl small_limits() {
  TransformControl c;
  c.memory_limit = std::uint64_t(256) << 20;
  return c;
}

}  // namespace quiltwin::fuzz
