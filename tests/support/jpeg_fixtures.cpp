// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/jpeg_fixtures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace quiltwin::testing {
namespace {

// Builds small JPEG files and Exif blocks in memory, and takes such files apart again into
// coefficients, pixels, marker segments or tag values. The encoding side drives libjpeg from a
// spec, or rewrites the coefficients of an existing image, and returns bytes that write_file can
// store for the readers, which work from paths. A libjpeg error becomes a long jump: the encoders
// turn it into an exception, the readers into a result whose ok stays false. The Exif helpers use
// no library, only byte offsets counted from the TIFF header.
struct JumpErr {
  // Must stay the first member: libjpeg keeps only a pointer to pub, and jump_exit casts that
  // pointer back to the whole JumpErr.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// lands in the setjmp of the calling function, which must still be running.
void jump_exit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JumpErr*>(cinfo->err)->jump, 1); }
// Keeps warnings off stderr; libjpeg still counts them in num_warnings.
void quiet(j_common_ptr) {}

// Depends on nothing but its arguments, so the same spec gives the same samples. For seed 1 at x =
// y = c = 0: 128 + 0 + 40·cos(1) + 13 - 11 is about 151.6, stored as 151.
std::uint8_t pattern(unsigned seed, int x, int y, int c) {
  // Smooth shapes plus fine texture, so that blocks carry AC energy.
  double v = 128 + 70 * std::sin((x * (0.05 + 0.01 * c) + y * 0.03) * (1 + seed % 5)) +
             40 * std::cos(y * 0.11 - x * 0.07 * c + seed) + ((x * 31 + y * 17 + c * 7 + seed * 13) % 23) - 11;
  // The terms swing by at most 70, 40 and 11 around 128, giving 7 to 249; the clamp keeps larger
  // amplitudes from wrapping in the byte.
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

Bytes make_jpeg(const JpegSpec& s) {
  jpeg_compress_struct c;
  JumpErr err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jump_exit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(s.width) * s.components);
  std::vector<jpeg_scan_info> script;
  // Errors in the libjpeg calls below come back here. row and script are declared above it, so the
  // jump crosses no destructor.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(out);
    throw std::runtime_error("make_jpeg failed");
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = s.width;
  c.image_height = s.height;
  c.input_components = s.components;
  // With three components the samples are RGB and libjpeg converts them to YCbCr, so the pattern's
  // c is a colour channel here, not a stored component.
  c.in_color_space = s.components == 1 ? JCS_GRAYSCALE : s.components == 4 ? JCS_CMYK : JCS_RGB;
  // Needs in_color_space set, and resets sampling, tables, markers and scan settings, so each
  // override has to follow it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, s.quality, TRUE);
  if (s.own_cr_table && s.components >= 3) {
    unsigned int table[64];
    // Entries run from 6 to 28, for example k = 5 gives 6 + 25 % 23 = 8. The scale of 100 below
    // stores them unchanged, whatever the quality.
    for (int k = 0; k < 64; ++k) table[k] = 6 + (k * 5) % 23;
    jpeg_add_quant_table(&c, 2, table, 100, TRUE);
    c.comp_info[2].quant_tbl_no = 2;
  }
  c.comp_info[0].h_samp_factor = s.h0;
  c.comp_info[0].v_samp_factor = s.v0;
  for (int i = 1; i < s.components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  c.write_JFIF_header = s.jfif && (s.components == 1 || s.components == 3);
  // Only ever switches the marker off; whether it is on by default was decided by
  // jpeg_set_defaults from the colour space.
  if (!s.adobe) c.write_Adobe_marker = FALSE;
  c.arith_code = s.arithmetic;
  c.restart_in_rows = s.restart_rows;
  // A nonzero restart_in_rows makes libjpeg compute the interval itself at the start, so the MCU
  // count counts only without it.
  if (!s.restart_rows) c.restart_interval = static_cast<unsigned>(s.restart_mcus);
  if (s.progressive) jpeg_simple_progression(&c);
  // Replaces any script set by jpeg_simple_progression. A first scan that stops at coefficient 0
  // makes libjpeg write a progressive file even when s.progressive is false.
  if (s.scans > 0) {
    // One DC scan, then single AC coefficients component by component.
    jpeg_scan_info dc{};
    dc.comps_in_scan = s.components;
    for (int i = 0; i < s.components; ++i) dc.component_index[i] = i;
    script.push_back(dc);
    // scans = 3 gives the DC scan, then coefficients 1 and 2 of component 0. Coefficients that no
    // scan reaches decode as zero; three components allow at most 1 + 3 * 63 = 190 scans.
    for (int ci = 0; ci < s.components && static_cast<int>(script.size()) < s.scans; ++ci)
      for (int k = 1; k < 64 && static_cast<int>(script.size()) < s.scans; ++k) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = ci;
        // A progressive AC scan may hold one component only. The zeroed Ah and Al send the
        // coefficient at full precision in one go.
        ac.Ss = ac.Se = k;
        script.push_back(ac);
      }
    // libjpeg keeps this pointer, so script must neither grow nor go away before compression ends.
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  }
  if (s.separate_scans) {
    for (int ci = 0; ci < s.components; ++ci) {
      jpeg_scan_info one{};
      one.comps_in_scan = 1;
      one.component_index[0] = ci;
      // Ss = 0 to Se = 63 covers the whole block, which keeps these scans sequential.
      one.Se = 63;
      script.push_back(one);
    }
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&c, TRUE);
  // libjpeg takes extra markers only between jpeg_start_compress and the first scanline.
  for (const Marker& m : s.markers) jpeg_write_marker(&c, m.code, m.data.data(), static_cast<unsigned>(m.data.size()));
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < s.width; ++x)
      for (int k = 0; k < s.components; ++k)
        row[static_cast<std::size_t>(x) * s.components + k] = pattern(s.seed, x, c.next_scanline, k);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  // Flushes the last data and sets out and size to their final values, so the copy has to come
  // after it. Destroying the compressor does not free out.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

JpegSpec sized(int width, int height, int components, int h0, int v0, unsigned seed) {
  JpegSpec s;
  s.width = width;
  s.height = height;
  s.components = components;
  s.h0 = h0;
  s.v0 = v0;
  s.seed = seed;
  return s;
}

// Works as a lossless transcode: the source supplies size, sampling and block layout, while its
// coefficients and quantization are overwritten before anything is written. No DCT runs, so the
// given values reach the file exactly.
Bytes with_coefficients(const Bytes& jpeg, int quant, int k, const std::vector<int>& values, bool arithmetic,
                        bool progressive) {
  jpeg_decompress_struct d;
  jpeg_compress_struct c;
  JumpErr derr, cerr;
  d.err = jpeg_std_error(&derr.pub);
  c.err = jpeg_std_error(&cerr.pub);
  derr.pub.error_exit = cerr.pub.error_exit = jump_exit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(derr.jump) || setjmp(cerr.jump)) {
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    std::free(out);
    throw std::runtime_error("with_coefficients failed");
  }
  jpeg_create_decompress(&d);
  jpeg_create_compress(&c);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  for (int ci = 0; ci < d.num_components; ++ci) {
    const jpeg_component_info& comp = d.comp_info[ci];
    for (JDIMENSION r = 0; r < comp.height_in_blocks; ++r) {
      // The final TRUE asks for write access, without which changes to the block might not be
      // kept.
      JBLOCKARRAY row = (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[ci], r, 1, TRUE);
      for (JDIMENSION b = 0; b < comp.width_in_blocks; ++b) {
        std::memset(row[0][b], 0, sizeof(JBLOCK));
        // Counts blocks row by row: in a component 8 blocks wide, r = 1 and b = 2 is value 10.
        // Values beyond the last block are ignored.
        const std::size_t n = std::size_t(r) * comp.width_in_blocks + b;
        // k is in natural row order, as libjpeg holds blocks in memory, not zigzag: k = 8 is the
        // first vertical frequency.
        if (ci == 0 && n < values.size()) row[0][b][k] = static_cast<JCOEF>(values[n]);
      }
    }
  }
  // Also resets the compressor to defaults and copies the source's tables, so quantization,
  // arithmetic coding and progression are set after it.
  jpeg_copy_critical_parameters(&d, &c);
  for (JQUANT_TBL* t : c.quant_tbl_ptrs)
    if (t)
      for (UINT16& q : t->quantval) q = static_cast<UINT16>(quant);
  c.arith_code = arithmetic ? TRUE : FALSE;
  if (progressive) jpeg_simple_progression(&c);
  jpeg_mem_dest(&c, &out, &size);
  // Only registers the arrays; the blocks are read in jpeg_finish_compress. They belong to d,
  // which therefore must outlive that call.
  jpeg_write_coefficients(&c, arrays);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
  Bytes result(out, out + size);
  std::free(out);
  return result;
}

Bytes with_one_coefficient(const Bytes& jpeg, int quant, int k, int value, bool arithmetic) {
  return with_coefficients(jpeg, quant, k, {value}, arithmetic);
}

Bytes oversized_jpeg(unsigned side) {
  JpegSpec s;
  s.width = s.height = 16;
  Bytes f = make_jpeg(s);
  // Looks for the baseline frame header. After the marker come two length bytes and one precision
  // byte, then height at i + 5 and width at i + 7, high byte first: 65500 is FF DC. The scan data
  // stays that of a 16 x 16 image.
  for (std::size_t i = 2; i + 9 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == 0xC0) {
      f[i + 5] = f[i + 7] = static_cast<std::uint8_t>(side >> 8);
      f[i + 6] = f[i + 8] = static_cast<std::uint8_t>(side);
      break;
    }
  return f;
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, since writing to a stream that did not open leaves it in a failed
  // state.
  if (!f) throw std::runtime_error("cannot write " + path);
}

Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives the same result as an empty one.
  if (!f) return {};
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Shared body of the two readers: POD state only across the jump.
struct Reader {
  jpeg_decompress_struct d;
  JumpErr err;
  FILE* f = nullptr;
};

// Returns false only when the file cannot be opened, and then there is nothing to close. Each true
// needs a close_reader, whether or not the fill that follows succeeds.
bool open_reader(Reader* r, const std::string& path) {
  r->f = std::fopen(path.c_str(), "rb");
  if (!r->f) return false;
  r->d.err = jpeg_std_error(&r->err.pub);
  r->err.pub.error_exit = jump_exit;
  r->err.pub.output_message = quiet;
  jpeg_create_decompress(&r->d);
  jpeg_stdio_src(&r->d, r->f);
  return true;
}

void close_reader(Reader* r) {
  jpeg_destroy_decompress(&r->d);
  std::fclose(r->f);
}

// The setjmp sits here, not in open_reader, because its frame must be live during the decoding. On
// false, out may be partly filled; it belongs to the caller, so the jump skips no destructor.
bool fill_coefficients(Reader* r, Coefficients* out) {
  if (setjmp(r->err.jump)) return false;
  jpeg_read_header(&r->d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r->d);
  out->width = r->d.image_width;
  out->height = r->d.image_height;
  out->progressive = r->d.progressive_mode;
  out->arithmetic = r->d.arith_code;
  out->comps.resize(r->d.num_components);
  for (int ci = 0; ci < r->d.num_components; ++ci) {
    const jpeg_component_info& ci_info = r->d.comp_info[ci];
    Component& comp = out->comps[ci];
    comp.h = ci_info.h_samp_factor;
    comp.v = ci_info.v_samp_factor;
    comp.width_in_blocks = ci_info.width_in_blocks;
    comp.height_in_blocks = ci_info.height_in_blocks;
    // quant_table is the copy libjpeg saved at the component's first scan; the numbered slot can
    // be redefined by a later table.
    const JQUANT_TBL* q = ci_info.quant_table ? ci_info.quant_table : r->d.quant_tbl_ptrs[ci_info.quant_tbl_no];
    for (int k = 0; k < 64; ++k) comp.quant[k] = q->quantval[k];
    comp.coef.resize(static_cast<std::size_t>(comp.width_in_blocks) * comp.height_in_blocks * 64);
    for (unsigned row = 0; row < comp.height_in_blocks; ++row) {
      JBLOCKARRAY band =
          (*r->d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&r->d), arrays[ci], row, 1, FALSE);
      // Blocks in a row lie side by side, so one copy takes the row. It is needed because the
      // arrays die with the decompressor.
      std::memcpy(comp.coef.data() + static_cast<std::size_t>(row) * comp.width_in_blocks * 64, band[0],
                  comp.width_in_blocks * sizeof(JBLOCK));
    }
  }
  out->warnings = r->err.pub.num_warnings;
  jpeg_finish_decompress(&r->d);
  return true;
}

bool fill_pixels(Reader* r, Pixels* out) {
  if (setjmp(r->err.jump)) return false;
  jpeg_read_header(&r->d, TRUE);
  // The output size and channel count are final only after this call, so the buffer is sized below
  // it.
  jpeg_start_decompress(&r->d);
  out->width = r->d.output_width;
  out->height = r->d.output_height;
  out->channels = r->d.output_components;
  out->data.resize(static_cast<std::size_t>(out->width) * out->height * out->channels);
  while (r->d.output_scanline < r->d.output_height) {
    // Scanlines decode straight into the result, packed without padding between rows.
    JSAMPROW row = out->data.data() + static_cast<std::size_t>(r->d.output_scanline) * out->width * out->channels;
    jpeg_read_scanlines(&r->d, &row, 1);
  }
  out->warnings = r->err.pub.num_warnings;
  jpeg_finish_decompress(&r->d);
  return true;
}

}  // namespace

Coefficients read_coefficients(const std::string& path) {
  Coefficients out;
  Reader r;
  if (!open_reader(&r, path)) return out;
  out.ok = fill_coefficients(&r, &out);
  close_reader(&r);
  return out;
}

Pixels decode_pixels(const std::string& path) {
  Pixels out;
  Reader r;
  if (!open_reader(&r, path)) return out;
  out.ok = fill_pixels(&r, &out);
  close_reader(&r);
  return out;
}

// Steps from segment to segment by their lengths, starting after the two SOI bytes. A cut-off or
// malformed segment ends the list, keeping those before it.
std::vector<Marker> list_markers(const Bytes& f) {
  std::vector<Marker> list;
  std::size_t i = 2;
  while (i + 4 <= f.size() && f[i] == 0xFF) {
    int code = f[i + 1];
    std::size_t len = (f[i + 2] << 8) | f[i + 3];
    if (len < 2 || i + 2 + len > f.size()) break;
    // The length counts its own two bytes: a length of 16 means 14 bytes of data, with the next
    // marker at i + 18.
    list.push_back({code, Bytes(f.begin() + i + 4, f.begin() + i + 2 + len)});
    // Entropy-coded data follows SOS and has no length to step over.
    if (code == 0xDA) break;
    i += 2 + len;
  }
  return list;
}

namespace {

void put16(Bytes& b, std::size_t at, unsigned v, bool big) {
  b[at] = big ? v >> 8 : v & 0xFF;
  b[at + 1] = big ? v & 0xFF : v >> 8;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
  if (big) {
    put16(b, at, v >> 16, true);
    put16(b, at + 2, v & 0xFFFF, true);
  } else {
    put16(b, at, v & 0xFFFF, false);
    put16(b, at + 2, v >> 16, false);
  }
}

unsigned get16(const std::uint8_t* p, bool big) { return big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8); }

std::uint32_t get32(const std::uint8_t* p, bool big) {
  return big ? (get16(p, true) << 16) | get16(p + 2, true) : get16(p, false) | (get16(p + 2, false) << 16);
}

// Writes one 12-byte directory entry: tag, type, a count of 1 and the value in place. A SHORT 64
// is stored as 00 40 00 00 big-endian and 40 00 00 00 little-endian.
void entry(Bytes& b, std::size_t at, unsigned tag, unsigned type, std::uint32_t value, bool big) {
  put16(b, at, tag, big);
  put16(b, at + 2, type, big);
  put32(b, at + 4, 1, big);
  if (type == 3) {
    put32(b, at + 8, 0, big);
    put16(b, at + 8, value, big);  // SHORT sits in the first two bytes
  } else {
    put32(b, at + 8, value, big);
  }
}

}  // namespace

// Offsets inside t count from the TIFF header: IFD0 at 8, its entries at 10 and 22, the Exif
// directory at 38, the end at 80. With as_short, only the low 16 bits of a dimension are kept:
// 70000 becomes 4464.
Bytes make_exif(bool big, std::uint32_t width, std::uint32_t height, bool as_short) {
  // TIFF header, IFD0 with Orientation and the Exif pointer, Exif IFD with
  // ExposureTime-like filler, PixelX, PixelY.
  Bytes t(8 + 2 + 2 * 12 + 4 + 2 + 3 * 12 + 4, 0);
  t[0] = t[1] = big ? 'M' : 'I';
  put16(t, 2, 0x2A, big);
  put32(t, 4, 8, big);
  put16(t, 8, 2, big);
  entry(t, 10, 0x0112, 3, 1, big);
  const std::size_t exif_ifd = 8 + 2 + 24 + 4;
  entry(t, 22, 0x8769, 4, exif_ifd, big);
  put16(t, exif_ifd, 3, big);
  entry(t, exif_ifd + 2, 0x9000, 7, 0x30323230, big);
  entry(t, exif_ifd + 14, 0xA002, as_short ? 3 : 4, width, big);
  entry(t, exif_ifd + 26, 0xA003, as_short ? 3 : 4, height, big);
  Bytes app1(6 + t.size(), 0);
  // The two zero bytes left after these letters complete the six-byte identifier.
  std::memcpy(app1.data(), "Exif", 4);
  std::copy(t.begin(), t.end(), app1.begin() + 6);
  return app1;
}

// Relies on make_exif's layout, with IFD0 at 8 holding two entries, so its next-directory link is
// at 34. For that 86-byte block the new directory starts at 80 and the thumbnail at 110, both from
// the TIFF header.
Bytes with_thumbnail(const Bytes& exif, const Bytes& jpeg) {
  Bytes out = exif;
  const bool big = out[6] == 'M';
  const std::size_t ifd1 = out.size() - 6;  // offsets count from the TIFF header
  out.resize(out.size() + 2 + 2 * 12 + 4, 0);
  Bytes t(out.begin() + 6, out.end());
  put32(t, 8 + 2 + 2 * 12, static_cast<std::uint32_t>(ifd1), big);  // the first directory's next
  put16(t, ifd1, 2, big);
  // t ends where the new directory ends and the JPEG is appended right there, so its size is the
  // thumbnail's offset.
  entry(t, ifd1 + 2, 0x0201, 4, static_cast<std::uint32_t>(t.size()), big);
  entry(t, ifd1 + 14, 0x0202, 4, static_cast<std::uint32_t>(jpeg.size()), big);
  std::copy(t.begin(), t.end(), out.begin() + 6);
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  return out;
}

Bytes thumbnail_of(const Bytes& exif) {
  const std::uint8_t* t = exif.data() + 6;
  const std::size_t len = exif.size() - 6;
  const bool big = t[0] == 'M';
  const std::size_t ifd0 = get32(t + 4, big);
  // The link to the next directory follows the last entry: with IFD0 at 8 and two entries, 8 + 2 +
  // 24 = 34.
  const std::size_t next = ifd0 + 2 + 12 * get16(t + ifd0, big);
  if (next + 4 > len) return {};
  const std::size_t ifd1 = get32(t + next, big);
  if (ifd1 == 0 || ifd1 + 2 > len) return {};
  std::size_t at = 0, size = 0;
  // Stops at the first entry that would run past the block, whatever count the directory claims.
  for (unsigned i = 0, n = get16(t + ifd1, big); i < n && ifd1 + 2 + 12 * (i + 1) <= len; ++i) {
    const std::uint8_t* e = t + ifd1 + 2 + 12 * i;
    if (get16(e, big) == 0x0201) at = get32(e + 8, big);
    if (get16(e, big) == 0x0202) size = get32(e + 8, big);
  }
  if (!size || at + size > len) return {};
  return Bytes(t + at, t + at + size);
}

ExifDims read_exif_dims(const Bytes& app1) {
  ExifDims d;
  // Six identifier bytes and the eight-byte TIFF header are the least needed to find the first
  // directory.
  if (app1.size() < 14) return d;
  const std::uint8_t* t = app1.data() + 6;
  const std::size_t len = app1.size() - 6;
  const bool big = t[0] == 'M';
  std::size_t ifd = get32(t + 4, big);
  if (ifd + 2 > len) return d;
  unsigned n = get16(t + ifd, big);
  std::size_t exif = 0;
  for (unsigned i = 0; i < n && ifd + 2 + 12 * (i + 1) <= len; ++i) {
    const std::uint8_t* e = t + ifd + 2 + 12 * i;
    if (get16(e, big) == 0x8769) exif = get32(e + 8, big);
  }
  if (!exif || exif + 2 > len) return d;
  unsigned m = get16(t + exif, big);
  for (unsigned i = 0; i < m && exif + 2 + 12 * (i + 1) <= len; ++i) {
    const std::uint8_t* e = t + exif + 2 + 12 * i;
    unsigned tag = get16(e, big), type = get16(e + 2, big);
    // A SHORT fills only the first two value bytes; read as four in big-endian, 64 would come out
    // as 0x00400000.
    long value = type == 3 ? static_cast<long>(get16(e + 8, big)) : static_cast<long>(get32(e + 8, big));
    if (tag == 0xA002) {
      d.width = value;
      d.width_type = type;
      d.width_count = static_cast<int>(get32(e + 4, big));
    } else if (tag == 0xA003) {
      d.height = value;
    }
  }
  return d;
}

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& under) {
  std::string tmpl = (std::filesystem::path(under) / "quiltwin-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place and creates the folder, so tmpl must be writable and
  // holds the real name only afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may have taken write permission away; give it back to clean up.
  for (auto& p : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  // A failed removal goes unreported, as ec is not looked at.
  std::filesystem::remove_all(path_, ec);
}

// Returns the path even when the file is missing; the message does not stop the test.
std::string testdata(const std::string& name) {
  const std::string path = std::string(QUILTWIN_TESTDATA) + "/" + name;
  // Said once, with where it was looked for: else the test fails later
  // with nothing but "Actual: false".
  if (!file_exists(path))
    static_cast<void>(std::fprintf(stderr, "the test data %s is missing: looked for %s\n", name.c_str(), path.c_str()));
  return path;
}

}  // namespace quiltwin::testing
