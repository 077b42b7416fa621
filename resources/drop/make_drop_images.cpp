// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the default logo and legend images, one per block layout, into the
// folder given: drop/logo_HxV.jpg and drop/legend{1,2,3}_HxV.jpg for 8H x 8V
// pixel blocks (1x1, 2x1, 1x2, 2x2). Drawn here, plain and small: a mark
// for the logo, one to three dots for the legends.
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/files/safe_output.h"

namespace {

struct Rgb {
  unsigned char r, g, b;
};

bool write_jpeg(const std::string& path, int width, int height, int h, int v, const std::vector<Rgb>& pixels) {
  // As every file the project writes: complete, or the old one stays.
  quiltwin::OutputFile out(path);
  FILE* f = out.ok() ? out.open_stream() : nullptr;
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 92, TRUE);
  c.comp_info[0].h_samp_factor = h;
  c.comp_info[0].v_samp_factor = v;
  for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (c.next_scanline < c.image_height) {
    const Rgb* line = pixels.data() + static_cast<std::size_t>(c.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = line[x].r;
      row[3 * x + 1] = line[x].g;
      row[3 * x + 2] = line[x].b;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0 && out.commit();
}

// A dark plate with a light ring and a bar through it.
std::vector<Rgb> logo(int w, int h) {
  std::vector<Rgb> p(static_cast<std::size_t>(w) * h, Rgb{40, 52, 72});
  const double cx = h / 2.0, cy = h / 2.0, outer = h * 0.38, inner = h * 0.24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
      Rgb& c = p[static_cast<std::size_t>(y) * w + x];
      if (d2 <= outer * outer && d2 >= inner * inner) c = {236, 196, 92};
      if (x > h && x < w - h / 4 && y > h * 0.42 && y < h * 0.58) c = {220, 226, 236};
    }
  return p;
}

// A light strip with n dark dots at its right end.
std::vector<Rgb> legend(int w, int h, int n) {
  std::vector<Rgb> p(static_cast<std::size_t>(w) * h, Rgb{228, 232, 238});
  const double r = h * 0.28;
  for (int k = 0; k < n; ++k) {
    const double cx = w - h * (0.6 + 0.8 * k), cy = h / 2.0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= r * r) p[static_cast<std::size_t>(y) * w + x] = {48, 60, 84};
      }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_drop_images FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int layouts[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const auto& l : layouts) {
    const std::string suffix = "_" + std::to_string(l[0]) + "x" + std::to_string(l[1]) + ".jpg";
    // Whole blocks of the layout: 64 x 32 and 96 x 32 pixels.
    if (!write_jpeg(folder + "/logo" + suffix, 64, 32, l[0], l[1], logo(64, 32))) return 1;
    for (int n = 1; n <= 3; ++n)
      if (!write_jpeg(folder + "/legend" + std::to_string(n) + suffix, 96, 32, l[0], l[1], legend(96, 32, n))) return 1;
  }
  return 0;
}
