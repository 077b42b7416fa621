// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/resample.h"

#include <algorithm>
#include <cmath>

namespace quiltwin {
namespace {

// Where an output pixel's area begins and ends in the source, in 1/256ths
// of a source pixel: a source pixel i covers [i*256, (i+1)*256).
struct Span {
  int first, last;                // source pixels touched
  int first_weight, last_weight;  // their shares, in 1/256ths (the middle ones weigh 256)
  int total;                      // the area, in 1/256ths
};

std::vector<Span> spans(int source, int out) {
  std::vector<Span> s(static_cast<std::size_t>(out));
  const double step = double(source) / out;
  for (int o = 0; o < out; ++o) {
    const auto begin = static_cast<long>(std::lround(o * step * 256));
    const auto end = static_cast<long>(std::lround((o + 1) * step * 256));
    Span& sp = s[static_cast<std::size_t>(o)];
    sp.total = static_cast<int>(end - begin);
    sp.first = static_cast<int>(begin / 256);
    sp.last = static_cast<int>(std::min<long>((end - 1) / 256, source - 1));
    if (sp.first == sp.last) {
      sp.first_weight = sp.last_weight = static_cast<int>(end - begin);
    } else {
      sp.first_weight = static_cast<int>((sp.first + 1) * 256L - begin);
      sp.last_weight = static_cast<int>(end - sp.last * 256L);
    }
  }
  return s;
}

// One source row reduced across: each output pixel's three channels summed
// over its span, in 1/256ths of a pixel.
void reduce_row(const std::uint8_t* row, const std::vector<Span>& columns, std::uint64_t* across) {
  for (const Span& c : columns) {
    const std::uint8_t* f = row + 3 * c.first;
    std::uint64_t s0 = std::uint64_t(c.first_weight) * f[0], s1 = std::uint64_t(c.first_weight) * f[1],
                  s2 = std::uint64_t(c.first_weight) * f[2];
    if (c.last != c.first) {
      std::uint64_t m0 = 0, m1 = 0, m2 = 0;
      for (int x = c.first + 1; x < c.last; ++x) {
        const std::uint8_t* p = row + 3 * x;
        m0 += p[0];
        m1 += p[1];
        m2 += p[2];
      }
      const std::uint8_t* l = row + 3 * c.last;
      s0 += (m0 << 8) + std::uint64_t(c.last_weight) * l[0];
      s1 += (m1 << 8) + std::uint64_t(c.last_weight) * l[1];
      s2 += (m2 << 8) + std::uint64_t(c.last_weight) * l[2];
    }
    across[0] = s0;
    across[1] = s1;
    across[2] = s2;
    across += 3;
  }
}

}  // namespace

std::vector<std::uint8_t> area_reduce(int source_width, int source_height, int width, int height, std::size_t stride,
                                      const std::function<const std::uint8_t*(int y)>& row,
                                      const std::atomic<bool>* cancel) {
  if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0 || width > source_width ||
      height > source_height || stride < std::size_t(width) * 3)
    return {};
  const std::vector<Span> columns = spans(source_width, width), rows = spans(source_height, height);
  std::vector<std::uint8_t> pixels(stride * std::size_t(height));
  // Rows reduced across, then summed down, each in 1/256ths of a pixel:
  // 2^16 per pixel and channel at most 255, which 64-bit sums hold for any
  // picture.
  std::vector<std::uint64_t> across(std::size_t(width) * 3), down(std::size_t(width) * 3);
  for (int oy = 0; oy < height; ++oy) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return {};
    std::fill(down.begin(), down.end(), 0);
    const Span& r = rows[static_cast<std::size_t>(oy)];
    for (int y = r.first; y <= r.last; ++y) {
      const std::uint64_t wy = y == r.first ? r.first_weight : y == r.last ? r.last_weight : 256;
      reduce_row(row(y), columns, across.data());
      for (std::size_t i = 0; i < across.size(); ++i) down[i] += across[i] * wy;
    }
    std::uint8_t* dst = pixels.data() + std::size_t(oy) * stride;
    for (int ox = 0; ox < width; ++ox) {
      const std::uint64_t area = std::uint64_t(columns[static_cast<std::size_t>(ox)].total) * std::uint64_t(r.total);
      for (int k = 0; k < 3; ++k) {
        const std::size_t i = std::size_t(ox) * 3 + std::size_t(k);
        dst[i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (down[i] + area / 2) / area));
      }
    }
  }
  return pixels;
}

}  // namespace quiltwin
