// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_util.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <jpeglib.h>

#include "core/transform/rotate.h"

namespace bench {

// The picture depends only on the size and the seed, so the same arguments give the same pixels on
// each run. Rows are computed and handed to the codec one at a time, so the whole picture is never
// held here. Failing to open the file throws, but a fatal codec error ends the process, as
// libjpeg's standard error handler does.
void write_photo(const std::string& path, int width, int height, int quality, unsigned seed, unsigned restart_mcus,
                 bool progressive) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.restart_interval = restart_mcus;
  // The scan script is built from the component count and colour space, so this has to follow
  // jpeg_set_defaults and come before jpeg_start_compress.
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  std::uint32_t noise = seed * 2654435761u + 1;
  while (c.next_scanline < c.image_height) {
    const int y = c.next_scanline;
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double sky = 0.5 + 0.5 * std::sin(x * 0.002 + seed) * std::cos(y * 0.003);
      const double hills = std::sin(x * 0.011 + y * 0.004) * std::sin(y * 0.017 - x * 0.002);
      // The top five bits give 0 to 31, so the grain runs from -16 to 15. High bits are used
      // because the low bits of such a generator repeat after short periods.
      const int grain = static_cast<int>(noise >> 27) - 16;
      const int base = static_cast<int>(90 + 80 * sky + 50 * hills) + grain;
      for (int k = 0; k < 3; ++k) {
        // Red and blue move apart by up to 40 around green, which gives the chroma something to
        // code. With sky and hills at 1 and grain 15, base is 235 and blue would be 275, hence the
        // clamp to 255.
        int v = base + (k - 1) * static_cast<int>(40 * hills);
        row[x * 3 + k] = static_cast<JSAMPLE>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// The source is read whole and closed before the output is opened, so both paths may name the same
// file. It must hold at least the two bytes of the start marker.
void add_segments(const std::string& path, const std::string& out, int count) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<unsigned char> bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(in);
  std::vector<unsigned char> segments;
  for (int i = 0; i < count; ++i) {
    // The length 34 counts its own two bytes and the 32 of payload, but not the marker. Even i
    // gives APP15, odd i a comment; each segment adds 36 bytes, so 40,000 add 1,440,000.
    const unsigned char head[4] = {0xFF, static_cast<unsigned char>(i % 2 ? 0xFE : 0xEF), 0, 34};
    segments.insert(segments.end(), head, head + 4);
    for (int k = 0; k < 32; ++k) segments.push_back(static_cast<unsigned char>('a' + (i + k) % 26));
  }
  bytes.insert(bytes.begin() + 2, segments.begin(), segments.end());
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    throw std::runtime_error("cannot write " + out);
  std::fclose(f);
}

// The steady clock has an arbitrary start, so only the difference of two calls means anything;
// setting the system time does not disturb it.
double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Sorts its own copy. An even count gives the mean of the middle two, so 1, 2, 4, 8 gives 3; no
// values give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

// Each run is a fork and exec of the benchmark itself, with the child's stdout sent through a
// pipe. Time is the median of the runs, peak the largest, and the written bytes those of the last
// run. A child that exits non-zero or prints nothing throws.
Measure run_case(const std::string& self, const std::string& name, const std::vector<std::string>& args, int runs) {
  Measure m;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      std::vector<std::string> all = {self, "--case", name};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(self.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the stdio flush, which would otherwise print
      // the parent's buffered output a second time.
      _exit(127);
    }
    // While the parent held its write end open, read would never see the end of the pipe if the
    // child died without printing.
    close(fds[1]);
    char buf[128] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    rusage ru{};
    // wait4 reports the usage of this one child; getrusage for children would give the largest
    // peak of all those waited for so far.
    wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0) throw std::runtime_error("case " + name + " failed");
    double seconds = 0, written = 0;
    std::sscanf(buf, "%lf %lf", &seconds, &written);
    times.push_back(seconds);
    m.written_mib = written / 1048576.0;
    m.peak_mib = std::max(m.peak_mib, ru.ru_maxrss / 1024.0);
  }
  m.seconds = median(times);
  return m;
}

// wchar counts bytes passed to write calls, whether or not they reached the disk, and it grows
// over the process's life, so callers subtract an earlier reading. Gives 0 when the file cannot be
// opened.
double written_bytes() {
  FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return 0;
  char key[64];
  unsigned long long value = 0, wchar = 0;
  while (std::fscanf(f, "%63s %llu", key, &value) == 2)
    if (std::strcmp(key, "wchar:") == 0) wchar = value;
  std::fclose(f);
  return static_cast<double>(wchar);
}

std::vector<Measure> run_interleaved(const std::string& self, const std::vector<Case>& cases, int runs) {
  std::vector<Measure> all(cases.size());
  std::vector<std::vector<double>> times(cases.size());
  for (int r = 0; r < runs; ++r)
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // One run per call, so its median is that single time; the median over the rounds is taken
      // below.
      const Measure one = run_case(self, cases[i].name, cases[i].args, 1);
      times[i].push_back(one.seconds);
      all[i].peak_mib = std::max(all[i].peak_mib, one.peak_mib);
      all[i].written_mib = one.written_mib;
    }
  for (std::size_t i = 0; i < cases.size(); ++i) all[i].seconds = median(times[i]);
  return all;
}

namespace {

// Opens a file and reads its header, so sizes and comp_info are ready for use. d points at the err
// beside it, so a Reader must stay where it was built.
struct Reader {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  FILE* f;
  explicit Reader(const std::string& path) {
    f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
  }
  ~Reader() {
    jpeg_destroy_decompress(&d);
    std::fclose(f);
  }
};

}  // namespace

// Needs only the header. Block counts are rounded up to whole sampling groups, as the codec
// allocates them: 125 luma blocks across with a factor of 2 count as 126. A 1600x1200 4:2:0 photo
// gives 200 x 150 luma and twice 100 x 75 chroma blocks of 128 bytes, 5,760,000 in all.
std::uint64_t coefficient_bytes(const std::string& path) {
  Reader r(path);
  std::uint64_t total = 0;
  for (int i = 0; i < r.d.num_components; ++i) {
    const jpeg_component_info& c = r.d.comp_info[i];
    total += std::uint64_t((c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor) *
             ((c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor) * sizeof(JBLOCK);
  }
  return total;
}

namespace {

// The arrays written as the source's, synced as every save is before it
// replaces its target.
// turned: the arrays hold the source turned by 90 degrees, so the size, the
// sampling and the tables are transposed.
void write_arrays(j_decompress_ptr source, jvirt_barray_ptr* arrays, const std::string& out, bool turned = false) {
  FILE* f = std::fopen(out.c_str(), "wb");
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  jpeg_copy_critical_parameters(source, &c);
  if (turned) {
    std::swap(c.image_width, c.image_height);
    for (int ci = 0; ci < c.num_components; ++ci)
      std::swap(c.comp_info[ci].h_samp_factor, c.comp_info[ci].v_samp_factor);
    // These tables are the output's own copies, so the source keeps its own. Going by table rather
    // than by component turns a table shared by two components just once.
    for (JQUANT_TBL* t : c.quant_tbl_ptrs)
      if (t) quiltwin::transform_table(quiltwin::Rotation::Rotate90, t->quantval);
  }
  // This only sets up the writing; the arrays are read and coded in jpeg_finish_compress, so the
  // source that owns them must live until then.
  jpeg_write_coefficients(&c, arrays);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // fsync covers only what the kernel has, so the stdio buffer must be emptied first.
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

}  // namespace

double read_floor(const std::string& path) {
  const double t0 = now_seconds();
  Reader r(path);
  jpeg_read_coefficients(&r.d);
  jpeg_finish_decompress(&r.d);
  return now_seconds() - t0;
}

double write_floor(const std::string& path, const std::string& out) {
  Reader r(path);
  // jpeg_finish_decompress is not called after this, since it would release the arrays before they
  // are written.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r.d);
  const double t0 = now_seconds();
  write_arrays(&r.d, arrays, out);
  return now_seconds() - t0;
}

double plain_mirror(const std::string& path, const std::string& out) {
  const double t0 = now_seconds();
  Reader r(path);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r.d);
  const quiltwin::BlockTransform mirror = quiltwin::block_transform(quiltwin::Rotation::FlipHorizontal);
  for (int ci = 0; ci < r.d.num_components; ++ci) {
    const jpeg_component_info& comp = r.d.comp_info[ci];
    for (JDIMENSION y = 0; y < comp.height_in_blocks; ++y) {
      JBLOCKROW row = (*r.d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&r.d), arrays[ci], y, 1, TRUE)[0];
      // The ends move inwards: five blocks give the pairs 0 and 4, 1 and 3, then 2 with itself.
      // With a single block, --z wraps past zero to the largest value, which x <= z alone would
      // let through.
      for (JDIMENSION x = 0, z = comp.width_in_blocks - 1; x <= z && z != ~JDIMENSION(0); ++x, --z) {
        JBLOCK a, b;
        // Both blocks are mirrored into temporaries first, because each one's destination is the
        // other's source.
        quiltwin::transform_block(mirror, row[x], a);
        quiltwin::transform_block(mirror, row[z], b);
        std::memcpy(row[x], b, sizeof(JBLOCK));
        std::memcpy(row[z], a, sizeof(JBLOCK));
      }
    }
  }
  write_arrays(&r.d, arrays, out);
  return now_seconds() - t0;
}

double plain_turn(const std::string& path, const std::string& out) {
  using quiltwin::Rotation;
  const double t0 = now_seconds();
  Reader r(path);
  j_common_ptr common = reinterpret_cast<j_common_ptr>(&r.d);
  jvirt_barray_ptr turned[MAX_COMPONENTS];
  for (int ci = 0; ci < r.d.num_components; ++ci) {
    const jpeg_component_info& c = r.d.comp_info[ci];
    const JDIMENSION wide = (c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
    const JDIMENSION high = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    // The second array must be requested before jpeg_read_coefficients, which allocates what has
    // been requested so far. The last argument allows all its rows to be accessed at once.
    turned[ci] = (*r.d.mem->request_virt_barray)(common, JPOOL_IMAGE, FALSE, wide, high, high);
  }
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r.d);
  const quiltwin::BlockTransform turn = quiltwin::block_transform(Rotation::Rotate90);
  for (int ci = 0; ci < r.d.num_components; ++ci) {
    const jpeg_component_info& c = r.d.comp_info[ci];
    const JDIMENSION high = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    // A source row becomes a column of the target, so one row of blocks touches many target rows;
    // the whole target is therefore mapped for writing while the source is read row by row.
    JBLOCKARRAY to = (*r.d.mem->access_virt_barray)(common, turned[ci], 0, high, TRUE);
    for (JDIMENSION y = 0; y < c.height_in_blocks; ++y) {
      JBLOCKROW from = (*r.d.mem->access_virt_barray)(common, arrays[ci], y, 1, FALSE)[0];
      for (JDIMENSION x = 0; x < c.width_in_blocks; ++x) {
        std::uint32_t ox, oy;
        quiltwin::output_block(Rotation::Rotate90, x, y, c.width_in_blocks, c.height_in_blocks, &ox, &oy);
        quiltwin::transform_block(turn, from[x], to[oy][ox]);
      }
    }
  }
  write_arrays(&r.d, turned, out, true);
  return now_seconds() - t0;
}

double decode_floor(const std::string& path) {
  const double t0 = now_seconds();
  Reader r(path);
  jpeg_start_decompress(&r.d);
  // The output size and component count are settled by jpeg_start_decompress, so the stride can
  // only be computed after it.
  const std::size_t stride = static_cast<std::size_t>(r.d.output_width) * r.d.output_components;
  std::unique_ptr<JSAMPLE[]> pixels(new JSAMPLE[stride * r.d.output_height]);  // not cleared: a plain buffer
  while (r.d.output_scanline < r.d.output_height) {
    JSAMPROW row = pixels.get() + r.d.output_scanline * stride;
    jpeg_read_scanlines(&r.d, &row, 1);
  }
  jpeg_finish_decompress(&r.d);
  return now_seconds() - t0;
}

}  // namespace bench
