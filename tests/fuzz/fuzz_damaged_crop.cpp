// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

using quiltwin::testing::said;
using quiltwin::testing::unplaced;

using namespace quiltwin;

namespace {

// The decoder counts the extraneous bytes it set aside at restart markers
// it had already met into the next such message: a read that started at a
// marker below the top counts fewer. The rest of the message is the same.
std::string without_count(const std::string& m) {
  const std::size_t at = m.find(" extraneous bytes");
  if (at == std::string::npos) return m;
  std::size_t from = at;
  while (from > 0 && m[from - 1] >= '0' && m[from - 1] <= '9') --from;
  return m.substr(0, from) + "N" + m.substr(at);
}

bool has_restart_markers(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  fuzz::detail::Decoder d{};
  d.cinfo.err = jpeg_std_error(&d.err);
  d.err.error_exit = fuzz::detail::jump_out;
  d.err.output_message = fuzz::detail::quiet;
  jpeg_create_decompress(&d.cinfo);
  volatile bool yes = false;
  if (!setjmp(d.jump)) {
    jpeg_stdio_src(&d.cinfo, f);
    jpeg_read_header(&d.cinfo, TRUE);
    yes = d.cinfo.restart_interval > 0;
  }
  jpeg_destroy_decompress(&d.cinfo);
  std::fclose(f);
  return yes;
}

// Whether the frame written holds the blocks the codec reads from the
// source, decoding every interval, where a crop of rect takes them.
bool frame_is_the_files(const std::string& frame, const std::string& source, const CropRect& rect) {
  const testing::Coefficients f = testing::read_coefficients(frame), s = testing::read_coefficients(source);
  if (!f.ok || !s.ok || f.comps.size() != s.comps.size()) return false;
  const bool grey = s.comps.size() == 1;
  int max_h = 1, max_v = 1;
  for (const testing::Component& c : s.comps) {
    max_h = std::max(max_h, c.h);
    max_v = std::max(max_v, c.v);
  }
  const int cell_w = 8 * (grey ? 1 : max_h), cell_h = 8 * (grey ? 1 : max_v);
  const bool extend_x = rect.width > s.width, extend_y = rect.height > s.height;
  for (std::size_t ci = 0; ci < s.comps.size(); ++ci) {
    const testing::Component &out = f.comps[ci], &in = s.comps[ci];
    const unsigned h = grey ? 1 : in.h, v = grey ? 1 : in.v;
    const unsigned xo = rect.x_offset / cell_w * h, yo = rect.y_offset / cell_h * v;
    // An extended canvas takes whole cells only.
    const unsigned full_cols = s.width / cell_w * h, full_rows = s.height / cell_h * v;
    for (unsigned r = 0; r < out.height_in_blocks; ++r)
      for (unsigned c = 0; c < out.width_in_blocks; ++c) {
        if (extend_x && (c < xo || c - xo >= full_cols)) continue;
        if (extend_y && (r < yo || r - yo >= full_rows)) continue;
        const unsigned sc = extend_x ? c - xo : c + xo, sr = extend_y ? r - yo : r + yo;
        if (sr >= in.height_in_blocks || sc >= in.width_in_blocks) return false;
        if (std::memcmp(out.block(r, c), in.block(sr, sc), 64 * sizeof(std::int16_t)) != 0) return false;
      }
  }
  return true;
}

}  // namespace

// A crop's outcome is the file's and the frame's alone: keeping only the
// frame's rows or every row gives the same result and bytes. And the file
// cut short anywhere gives either a refusal or the very frame of the whole
// file. Bytes 0-3: the frame and coding; 4-5: where the copy ends; the
// rest is the source.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  static const std::string whole = fuzz::scratch("damaged-whole.jpg"), cut = fuzz::scratch("damaged-cut.jpg"),
                           a = fuzz::scratch("damaged-a.jpg"), b = fuzz::scratch("damaged-b.jpg");
  const std::uint8_t* file = data + 6;
  const std::size_t length = size - 6;
  const std::size_t end = length * ((data[4] << 8) | data[5]) / 65536;
  fuzz::put(whole, file, length);
  fuzz::put(cut, file, end);
  const CropRect rect{1 + data[0] * 2, 1 + data[1] * 2, (data[2] & 0x3F) * 3, (data[3] & 0x3F) * 3};
  const CodingMethod coding = static_cast<CodingMethod>((data[3] >> 6) % 3);
  TransformControl every_row = fuzz::small_limits();
  every_row.read_whole_source = true;

  const TransformResult kept = crop_jpeg_file(cut, a, rect, "", coding, COPY_ALL, fuzz::small_limits());
  const TransformResult all = crop_jpeg_file(cut, b, rect, "", coding, COPY_ALL, every_row);
  const bool same = kept.ok == all.ok && kept.written == all.written &&
                    without_count(unplaced(kept.reason)) == without_count(unplaced(all.reason));
  // A read that starts at a restart marker above the frame never meets what
  // the decoder carries over from the intervals before it (the bytes it set
  // aside there): it may give the frame where decoding every interval
  // counted them against it, or name a later warning (of damage outside
  // an exact frame, too); one that ends at the marker below the frame never
  // meets the damage after it. Its frame must then hold the file's own
  // blocks.
  const bool resumed = !same && has_restart_markers(cut) &&
                       (all.ok ? kept.ok && kept.written == all.written
                               : (kept.ok ? frame_is_the_files(a, cut, rect) : !kept.reason.empty()));
  if (!same && !resumed) {
    std::fprintf(stderr, "frame's rows: %d %s\nevery row: %d %s\n", kept.ok, said(kept).c_str(), all.ok,
                 said(all).c_str());
    __builtin_trap();
  }
  if (kept.written != (access(a.c_str(), F_OK) == 0) || (kept.written && all.written && fuzz::get(a) != fuzz::get(b)))
    __builtin_trap();
  if (kept.written && !kept.ok) __builtin_trap();  // a frame is exact or not written

  if (kept.ok && end < length) {
    const TransformResult short_one = crop_jpeg_file(cut, a, rect, "", coding, COPY_NONE, fuzz::small_limits());
    const TransformResult from_whole = crop_jpeg_file(whole, b, rect, "", coding, COPY_NONE, fuzz::small_limits());
    if (short_one.ok && from_whole.ok && fuzz::get(a) != fuzz::get(b)) __builtin_trap();
  }
  std::remove(a.c_str());
  std::remove(b.c_str());
  return 0;
}
