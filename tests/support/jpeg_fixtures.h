// SPDX-License-Identifier: GPL-3.0-or-later
// Generated JPEG fixtures and inspection helpers for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quiltwin::testing {

using Bytes = std::vector<std::uint8_t>;

struct Marker {
  int code = 0;
  Bytes data;
};

struct JpegSpec {
  int width = 64;
  int height = 48;
  int components = 3;  // 1 grey, 3 YCbCr, 4 CMYK
  int h0 = 2, v0 = 2;  // first component's sampling; the others are 1x1
  int quality = 75;
  bool own_cr_table = false;  // the third component gets a table of its own
  bool progressive = false;
  int scans = 0;  // progressive with this many scans (one coefficient each after the DC scan)
  bool arithmetic = false;
  int restart_rows = 0;
  int restart_mcus = 0;  // a restart interval in MCUs, when restart_rows is 0
  bool jfif = true;
  bool adobe = true;            // the codec's Adobe marker of a CMYK image
  bool separate_scans = false;  // one sequential scan per component
  std::vector<Marker> markers;  // written after the codec's own markers
  unsigned seed = 1;            // picks the picture
};

Bytes make_jpeg(const JpegSpec& spec);

// A picture of that size, components and first sampling.
JpegSpec sized(int width, int height, int components = 3, int h0 = 2, int v0 = 2, unsigned seed = 1);

// The image's blocks all zero but coefficient k of the first block of
// component 0, which becomes value, and every quantization entry set to
// quant; Huffman or arithmetic coded. Shapes values that a coding can or
// cannot carry.
Bytes with_one_coefficient(const Bytes& jpeg, int quant, int k, int value, bool arithmetic);
// The same with coefficient k of component 0's blocks, row by row, set to
// values (the rest zero).
// progressive: written in several scans (Huffman codes them with more bits
// than one sequential scan can).
Bytes with_coefficients(const Bytes& jpeg, int quant, int k, const std::vector<int>& values, bool arithmetic,
                        bool progressive = false);

// A few hundred bytes whose frame header declares side x side pixels.
Bytes oversized_jpeg(unsigned side = 65500);

void write_file(const std::string& path, const Bytes& bytes);
Bytes read_file(const std::string& path);
bool file_exists(const std::string& path);

struct Component {
  int h = 1, v = 1;
  unsigned width_in_blocks = 0, height_in_blocks = 0;
  std::uint16_t quant[64] = {};
  std::vector<std::int16_t> coef;  // height_in_blocks x width_in_blocks x 64
  const std::int16_t* block(unsigned row, unsigned col) const {
    return coef.data() + (static_cast<std::size_t>(row) * width_in_blocks + col) * 64;
  }
};

struct Coefficients {
  bool ok = false;
  int width = 0, height = 0;
  bool progressive = false, arithmetic = false;
  int warnings = 0;
  std::vector<Component> comps;
};

Coefficients read_coefficients(const std::string& path);

struct Pixels {
  bool ok = false;
  int width = 0, height = 0, channels = 0;
  int warnings = 0;
  Bytes data;
};

Pixels decode_pixels(const std::string& path);

// Every marker segment up to and including the first SOS, in file order
// (SOI excluded); code is the second marker byte.
std::vector<Marker> list_markers(const Bytes& file);

// An APP1 Exif block (identifier included) whose Exif directory holds pixel
// dimensions stored as SHORT (or LONG) values.
Bytes make_exif(bool big_endian, std::uint32_t width, std::uint32_t height, bool as_short = true);
// The Exif block of make_exif with a thumbnail's directory and the JPEG
// thumbnail after it, at the block's end; and the thumbnail of a block
// (empty when its directory is unlinked or gives none).
Bytes with_thumbnail(const Bytes& exif, const Bytes& jpeg);
Bytes thumbnail_of(const Bytes& exif);

// Reads the pixel X/Y dimension values of an Exif block made like above;
// -1 where absent. type receives the stored TIFF type of the X tag.
struct ExifDims {
  long width = -1, height = -1;
  int width_type = 0, width_count = 0;
};
ExifDims read_exif_dims(const Bytes& app1);

// A temporary folder removed with everything in it.
class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::string& under);  // in that folder
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string testdata(const std::string& name);

}  // namespace quiltwin::testing
