// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a card of photos upright: the command line's many-file form
// against a loop that runs the single-file command once per photo, on the
// cores this process may use. Interleaved rounds, medians; the bytes of the
// two must be the same. And the run's memory: six 48 MP photos turned with
// --jobs 6 under --memory 400, whose peak must stay within it (the same run
// without the budget is the reference).
//   quiltwin_batch_bench [--runs N] [--photos N] [--size WxH]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/vocabulary/operation.h"

namespace {

using Bytes = std::vector<char>;

Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_all(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
}

// The photo with an Exif block after its start that says it is stored
// turned a quarter (orientation 6), as a camera held upright writes it.
Bytes stored_turned(const Bytes& jpeg) {
  const unsigned char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                                3,   0,   0, 0,  1, 0, 6, 0, 0, 0, 0,    0,    0};
  Bytes app1 = {'\xFF', '\xE1', 0, static_cast<char>(2 + 6 + sizeof tiff), 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff, tiff + sizeof tiff);
  Bytes out = app1;
  out.insert(out.begin(), jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

bool run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the command (by the shell, which it replaces) and gives its peak
// resident memory in MiB, or -1 when it failed.
double peak_mib(const std::string& command) {
  const std::string line = "exec " + command;
  const char* args[] = {"/bin/sh", "-c", line.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(args), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, photos = 40, width = 4000, height = 3000;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::printf(
          "usage: quiltwin_batch_bench [--runs N] [--photos N] [--size WxH]\n"
          "Turns N photos (default 40 of 4000x3000) upright with one many-file command against a loop\n"
          "of single-file commands, interleaved, medians of the runs (default 3).\n");
      return 0;
    }
    if (i + 1 >= argc) break;
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--photos")) photos = std::max(1, std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--size") && std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
  }
  const std::string cli = QUILTWIN_CLI;
  const std::string dir = (std::filesystem::temp_directory_path() / "quiltwin-batch-bench").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/card");
  // Six 48 MP photos at once, within the run's budget: first, while this
  // process is small (a child's peak counts that of the process it was
  // started from, whose memory it shared until it ran the command).
  std::filesystem::create_directories(dir + "/large");
  std::string large = cli + " rotate 90";
  for (int i = 0; i < 6; ++i) {
    const std::string p = dir + "/large/p" + std::to_string(i) + ".jpg";
    bench::write_photo(p, 8000, 6000, 90, static_cast<unsigned>(100 + i));
    large += " " + p;
  }
  std::vector<double> held, free_run;
  for (int r = 0; r < runs; ++r) {
    std::filesystem::remove_all(dir + "/turned");
    held.push_back(peak_mib(large + " --out-dir " + dir + "/turned --jobs 6 --memory 400 --quiet 2>/dev/null"));
    const bool all = std::distance(std::filesystem::directory_iterator(dir + "/turned"), {}) == 6;
    if (!all) held.back() = -1;
    std::filesystem::remove_all(dir + "/turned");
    free_run.push_back(peak_mib(large + " --out-dir " + dir + "/turned --jobs 6 --quiet 2>/dev/null"));
  }
  std::filesystem::remove_all(dir + "/large");
  std::vector<Bytes> originals;
  for (int i = 0; i < photos; ++i) {
    const std::string p = dir + "/made.jpg";
    bench::write_photo(p, width, height, 90, static_cast<unsigned>(i + 1));
    originals.push_back(stored_turned(read_all(p)));
  }
  auto path = [&](int i) { return dir + "/card/p" + std::to_string(i) + ".jpg"; };
  auto fresh_card = [&] {
    for (int i = 0; i < photos; ++i) write_all(path(i), originals[i]);
  };
  std::vector<double> loop, many;
  std::vector<Bytes> by_loop, by_many;
  for (int r = 0; r < runs; ++r) {
    fresh_card();
    double t = bench::now_seconds();
    for (int i = 0; i < photos; ++i)
      if (!run(cli + " rotate " + path(i) + " " + path(i) + " auto --trim --quiet")) return 1;
    loop.push_back(bench::now_seconds() - t);
    by_loop.clear();
    for (int i = 0; i < photos; ++i) by_loop.push_back(read_all(path(i)));

    fresh_card();
    std::string command = cli + " rotate auto";
    for (int i = 0; i < photos; ++i) command += " " + path(i);
    t = bench::now_seconds();
    if (!run(command + " --in-place --trim 2>/dev/null")) return 1;
    many.push_back(bench::now_seconds() - t);
    by_many.clear();
    for (int i = 0; i < photos; ++i) by_many.push_back(read_all(path(i)));
    if (by_many != by_loop) {
      std::printf("the many-file command wrote other bytes than the loop\n");
      return 1;
    }
  }
  std::filesystem::remove_all(dir);
  const double held_peak = median(held);
  const bool memory_met = held_peak > 0 && held_peak <= 400;
  std::printf("six 8000x6000 photos turned, --jobs 6     peak MiB\n");
  std::printf("with --memory 400                   %9.1f  %s (goal: at most 400, all six done)\n", held_peak,
              memory_met ? "met" : "MISSED");
  std::printf("reference: without --memory         %9.1f\n", median(free_run));
  const unsigned cores = quiltwin::usable_cores();
  // Five cores and more can reach a quarter (four only by perfect scaling);
  // fewer, their share and a tenth.
  const double goal = cores >= 5 ? 0.25 : 1.1 / cores;
  const double ratio = median(many) / median(loop);
  std::printf("%d photos of %dx%d upright   time s\n", photos, width, height);
  std::printf("one command per photo       %7.3f\n", median(loop));
  std::printf("one command, many files     %7.3f\n", median(many));
  std::printf("ratio %.3f on %u cores (goal %.3f: 0.25 on 5 cores or more, 1.1 / cores below): %s\n", ratio, cores,
              goal, ratio <= goal ? "met" : "MISSED");
  return ratio <= goal && memory_met ? 0 : 1;
}
