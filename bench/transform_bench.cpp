// Speed and memory of the lossless operations on a ~48 megapixel photo,
// against floors measured in the same run on the same files: reading all
// coefficients of the source, and writing the output's coefficients.
//
//   quiltwin_bench [--runs N] [--size WxH]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "transform/jpeg_transform.h"

namespace {

using namespace quiltwin;

// Child side: one operation, its time on stdout.
int run_child(const std::string& name, char** args) {
  const std::string a = args[0] ? args[0] : "", b = args[0] && args[1] ? args[1] : "";
  const std::string c = b.empty() || !args[2] ? "" : args[2];
  double t0 = bench::now_seconds();
  bool ok = true;
  if (name == "read-floor") {
    std::printf("%f\n", bench::read_floor(a));
    return 0;
  } else if (name == "write-floor") {
    std::printf("%f\n", bench::write_floor(a, b));
    return 0;
  } else if (name == "crop") {
    int w, h, x, y;
    std::sscanf(c.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    ok = crop_jpeg_file(a, b, x, y, w, h, "", CODING_STANDARD, COPY_ALL);
  } else if (name == "drop") {
    ok = drop_jpeg_file(a, b, c, REGION_FROM_END, 0, REGION_FROM_END, 0, "", CODING_STANDARD, COPY_ALL);
  } else {
    return 2;
  }
  std::printf("%f\n", bench::now_seconds() - t0);
  return ok ? 0 : 1;
}

struct CropCase {
  const char* name;
  const char* spec;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--case") == 0) return run_child(argv[2], argv + 3);
  int runs = 5, width = 8000, height = 6000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  char tmpl[] = "/tmp/quiltwin-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string photo = dir + "/photo.jpg", out = dir + "/out.jpg", floor_out = dir + "/floor.jpg";
  std::printf("generating %dx%d photo (%.1f megapixels)...\n", width, height, width * height / 1e6);
  bench::write_photo(photo, width, height, 90, 1);
  const double src_mib = bench::coefficient_bytes(photo) / 1048576.0;
  const bench::Measure read = bench::run_case(self, "read-floor", {photo}, runs);
  std::printf("source %.1f MiB on disk, %.1f MiB of coefficients; read floor %.3f s, %.1f MiB peak\n\n",
              std::filesystem::file_size(photo) / 1048576.0, src_mib, read.seconds, read.peak_mib);

  char inside[64], extend[64];
  std::snprintf(inside, sizeof inside, "%dx%d+%d+%d", width / 2, height / 2, width / 4 + 5, height / 4 + 3);
  std::snprintf(extend, sizeof extend, "%dx%d+%d+%d", width + 512, height + 512, 256, 256);
  std::string corner = std::to_string(width / 2) + "x" + std::to_string(height / 2) + "+0+0";
  const CropCase crops[] = {{"crop top-left", corner.c_str()}, {"crop at offset", inside}, {"crop extension", extend}};

  std::printf("%-18s %9s %9s %7s %9s %9s %7s  goal\n", "case", "time s", "floor s", "ratio", "peak MiB",
              "arrays", "ratio");
  bool all_ok = true;
  auto row = [&](const char* name, const bench::Measure& m, double floor, double arrays_mib, bool goal) {
    const double tr = m.seconds / floor, mr = m.peak_mib / arrays_mib;
    const bool ok = tr <= 1.1 && mr <= 1.15;
    if (goal) all_ok = all_ok && ok;
    std::printf("%-18s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", name, m.seconds, floor, tr, m.peak_mib,
                arrays_mib, mr, !goal ? "-" : ok ? "met" : "MISSED");
  };
  for (const CropCase& c : crops) {
    const bench::Measure m = bench::run_case(self, "crop", {photo, out, c.spec}, runs);
    const bench::Measure w = bench::run_case(self, "write-floor", {out, floor_out}, runs);
    // The arrays a crop holds: the source's, plus the workspace when it
    // copies blocks.
    const bool copies = std::strcmp(c.name, "crop top-left") != 0;
    const double arrays = src_mib + (copies ? bench::coefficient_bytes(out) / 1048576.0 : 0);
    row(c.name, m, read.seconds + w.seconds, arrays, true);
  }
  // A logo coded with the photo's tables, and one whose tables differ, so
  // that both images are rescaled to shared tables.
  for (int quality : {90, 75}) {
    const std::string logo = dir + "/logo.jpg";
    bench::write_photo(logo, 1024, 768, quality, 2);
    const bench::Measure logo_read = bench::run_case(self, "read-floor", {logo}, runs);
    const bench::Measure m = bench::run_case(self, "drop", {photo, logo, out}, runs);
    const bench::Measure w = bench::run_case(self, "write-floor", {out, floor_out}, runs);
    row(quality == 90 ? "drop same tables" : "drop other tables", m,
        read.seconds + logo_read.seconds + w.seconds, src_mib + bench::coefficient_bytes(logo) / 1048576.0,
        false);
  }
  std::printf("\ngoals (crops): time <= 1.1 x (read floor + write floor), peak <= 1.15 x arrays held\n");
  std::filesystem::remove_all(dir);
  return all_ok ? 0 : 3;
}
