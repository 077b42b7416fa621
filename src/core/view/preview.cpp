// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/preview.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/document/decode.h"

namespace quiltwin {

namespace {

// The size side allows for a picture of w x h, its shape kept.
void fit_side(int w, int h, int side, int* out_w, int* out_h) {
  if (std::max(w, h) <= side) {
    *out_w = w;
    *out_h = h;
    return;
  }
  const double scale = static_cast<double>(side) / std::max(w, h);
  *out_w = std::max(1, static_cast<int>(std::lround(w * scale)));
  *out_h = std::max(1, static_cast<int>(std::lround(h * scale)));
}

// The bitmap made at most side on its long side.
[[nodiscard]] bool shrink(const DecodeResult& decoded, int side, const TransformControl& control, Preview* p) {
  if (!decoded.dib) return false;
  const int w = dib_width(decoded.dib->data()), h = dib_height(decoded.dib->data());
  int pw = 0, ph = 0;
  fit_side(w, h, side, &pw, &ph);
  p->picture = reduce_picture(*decoded.dib, pw, ph, control.cancel);
  return !p->picture.empty();
}

}  // namespace

Preview make_preview(const std::string& path, int side, const TransformControl& control) {
  Preview p;
  const ExifThumbnail thumb = read_exif_thumbnail(path);
  const JpegInfo info = read_jpeg_info(path);
  if (!info.ok) {
    p.reason = info.reason;
    return p;
  }
  p.photo_width = info.width;
  p.photo_height = info.height;
  p.orientation = info.orientation;
  if (!thumb.jpeg.empty()) {
    const DecodeResult small = decode_jpeg_bytes(thumb.jpeg.data(), thumb.jpeg.size(), control);
    if (small.dib && small.warnings == 0) {
      const int tw = dib_width(small.dib->data()), th = dib_height(small.dib->data());
      // Its shape the photo's within a pixel: no bars above and below.
      const bool same_shape = std::abs(static_cast<double>(tw) * info.height / info.width - th) <= 1.0;
      const bool large_enough = std::max(tw, th) >= std::min(side, std::max(info.width, info.height));
      if (same_shape && large_enough && shrink(small, side, control, &p)) {
        p.ok = p.from_thumbnail = true;
        return p;
      }
    }
  }
  // The codec's reduction that still covers side, then by area. Every scan
  // of a progressive file is read all the same.
  int reduce = 1;
  for (int r : {8, 4, 2})
    if (std::max(info.width, info.height) / r >= side) {
      reduce = r;
      break;
    }
  const DecodeResult decoded = decode_jpeg_file(path, control, reduce);
  if (!decoded.dib) {
    p.reason = decoded.reason;
    return p;
  }
  p.ok = shrink(decoded, side, control, &p);
  if (!p.ok) p.reason = reason_of(ReasonCode::Cancelled);
  return p;
}

}  // namespace quiltwin
