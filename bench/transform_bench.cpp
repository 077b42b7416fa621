// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and memory of the lossless operations on a ~48 megapixel photo,
// against floors measured in the same run on the same files: reading all
// coefficients of the source, and writing the output's coefficients.
//
//   quiltwin_bench [--runs N] [--size WxH] [--only join|frame|progressive|restarts|turn]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "core/view/zoom.h"
#include "core/vocabulary/memory_policy.h"
#include "support/drop_reference.h"
#include "support/join_reference.h"

namespace {

using namespace quiltwin;

constexpr int kJoinFrames = 20;

// 20 frames of 1600 x 1200 cut from the photos in turn, at scattered places
// on the block grid, as frames placed in the application are.
// With drops, each frame also carries the logo and the legend.
FrameList join_frames(char** photos, int photo_count, int frames, bool drops = false) {
  FrameList list;
  for (int i = 0; i < frames; ++i) {
    Frame e;
    e.source_path = photos[i % photo_count];
    e.title = "frame" + std::to_string(i);
    e.crop = {1600, 1200, 16 * ((i * 373) % 4000 / 16), 16 * ((i * 211) % 2700 / 16)};
    e.block_width = e.block_height = 16;
    e.drop_logo = e.drop_legend = drops ? 1 : 0;
    if (!add_frame(list, e)) std::abort();
  }
  return list;
}

// Child side: one operation, its time (and bytes written) on stdout.
int run_child(const std::string& name, char** args) {
  // join, join-whole, join-frame-by-frame: args are the frame count, the
  // output and the photos; join-drops: the count, the output, the folder
  // holding drop/, and the photos.
  if (name.rfind("join", 0) == 0) {
    const bool drops = name == "join-drops";
    char** photos = args + (drops ? 3 : 2);
    int photo_count = 0;
    while (photos[photo_count]) ++photo_count;
    FrameList list = join_frames(photos, photo_count, std::atoi(args[0]), drops);
    ProjectLayout layout;
    layout.columns = 5;
    layout.rows = 4;
    AppOptions options;
    if (drops) build_drop_image_paths(options, args[2]);
    TransformControl control;
    control.read_whole_source = name == "join-whole";
    const double w0 = bench::written_bytes(), t0 = bench::now_seconds();
    const JoinReport r = name == "join-frame-by-frame"
                             ? testing::join_frame_by_frame(list, layout, render_options(options), args[1], control)
                             : join_project(list, layout, render_options(options), args[1], {}, control);
    std::printf("%f %f\n", bench::now_seconds() - t0, bench::written_bytes() - w0);
    return r.written && r.failures.empty() ? 0 : 1;
  }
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
  } else if (name == "plain-turn") {
    std::printf("%f\n", bench::plain_turn(a, b));
    return 0;
  } else if (name == "plain-mirror") {
    std::printf("%f\n", bench::plain_mirror(a, b));
    return 0;
  } else if (name == "decode-floor") {
    std::printf("%f\n", bench::decode_floor(a));
    return 0;
  } else if (name == "open") {
    ok = decode_jpeg_file(a).dib != nullptr;
  } else if (name == "first-look") {
    ok = decode_jpeg_file(a, {}, std::atoi(b.c_str())).dib != nullptr;
  } else if (name == "crop" || name == "crop-whole" || name == "crop-no-markers") {
    int w, h, x, y;
    std::sscanf(c.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    TransformControl control;
    control.read_whole_source = name == "crop-whole";
    ok = crop_jpeg_file(a, b, {w, h, x, y}, "", CODING_STANDARD, name == "crop-no-markers" ? COPY_NONE : COPY_ALL,
                        control)
             .ok;
  } else if (name == "rotate") {
    const Rotation r = c == "90"       ? Rotation::Rotate90
                       : c == "180"    ? Rotation::Rotate180
                       : c == "flip-h" ? Rotation::FlipHorizontal
                       : c == "flip-v" ? Rotation::FlipVertical
                                       : Rotation::Transpose;
    ok = rotate_jpeg_file(a, b, r, true, "", CODING_STANDARD, COPY_ALL).ok;
  } else if (name == "save-frame" || name == "save-frame-steps") {
    // args: photo, output, frame, the folder holding drop/.
    int w, h, x, y;
    std::sscanf(c.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    AppOptions options;
    build_drop_image_paths(options, args[3]);
    Frame f;
    f.source_path = a;
    f.crop = {w, h, x, y};
    f.block_width = f.block_height = 16;
    f.drop_logo = 1;
    f.drop_legend = 1;
    t0 = bench::now_seconds();
    ok = (name == "save-frame" ? save_frame(f, render_options(options), b)
                               : testing::save_frame_by_steps(f, render_options(options), b))
             .ok;
  } else if (name == "drop") {
    ok = drop_jpeg_file(a, b, c, {REGION_FROM_END, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL).ok;
  } else if (name == "plain-drop") {
    ok = testing::drop_by_codec(a, b, c, {REGION_FROM_END, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL).ok;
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
  if (argc >= 3 && std::strcmp(argv[1], "--case") == 0) {
    quiltwin::return_memory_promptly();  // as the programs do
    return run_child(argv[2], argv + 3);
  }
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::printf(
        "usage: quiltwin_bench [--runs N] [--size WxH] [--only join|frame|progressive|restarts|turn]\n"
        "Measures crops, drops, turns, frames and the join on a generated photo (8000x6000 unless --size),\n"
        "each against a reference in the same run, interleaved, medians of N runs (default 7).\n"
        "Cases, with their goals (the exit status is 3 when one is missed):\n"
        "  crops (top-left, at an offset, canvas extension): time <= 1.1 x reading and writing the arrays\n"
        "  drops into the whole photo, same and other tables: time <= 1.0 x plain codec calls\n"
        "  a frame with logo and legend: <= 1.2 x the plain crop of it\n"
        "  1024x768 crops at four heights: time <= 1.05 x keeping every row, the top one's peak <= 0.1 x\n"
        "  crops of photos with restart markers every 4 and 204 MCUs: the bottom one <= 0.3 x decoding every\n"
        "    interval, the top one <= 0.25 x reading the whole file\n"
        "  a crop without markers of a photo of 40,000 segments: <= 3 x the photo without them\n"
        "  a progressive 24 MP photo: a whole-image crop and every turn <= 1.0 x the floor; the crop's peak\n"
        "    <= 1.1 x the floor's, the turns' <= 1.05 x\n"
        "  turns 90, 180, transpose: <= 1.0 x the floor (reading and writing the arrays, nothing between);\n"
        "    flip-h <= 1.0 x plain codec calls,\n"
        "    1.05 x their memory; a turn 90 <= 0.8 x plain codec calls\n"
        "  opening: <= 1.05 x the codec's decode; the first fitted view <= 0.65 x it\n"
        "  a 20-frame join of three 24 MP photos: <= 0.15 x frame by frame (0.06 the moonshot), its peak\n"
        "    <= 1.5 x frame by frame's; the same frames with logo and legend <= 1.2 x its time and peak; 20\n"
        "    frames of four progressive 24 MP photos: peak <= 1.5 x frame by frame's\n");
    return 0;
  }
  int runs = 7, width = 8000, height = 6000;
  std::string only;  // one part alone
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  char tmpl[] = "/tmp/quiltwin-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string photo = dir + "/photo.jpg", out = dir + "/out.jpg", floor_out = dir + "/floor.jpg";
  bool all_ok = true;
  if (only != "join") {
    std::printf("generating %dx%d photo (%.1f megapixels)...\n", width, height, width * height / 1e6);
    bench::write_photo(photo, width, height, 90, 1);
    const double src_mib = bench::coefficient_bytes(photo) / 1048576.0;
    bench::Measure read = bench::run_case(self, "read-floor", {photo}, runs);
    std::printf("source %.1f MiB on disk, %.1f MiB of coefficients; read floor %.3f s, %.1f MiB peak\n\n",
                std::filesystem::file_size(photo) / 1048576.0, src_mib, read.seconds, read.peak_mib);

    char inside[64], extend[64];
    std::snprintf(inside, sizeof inside, "%dx%d+%d+%d", width / 2, height / 2, width / 4 + 5, height / 4 + 3);
    std::snprintf(extend, sizeof extend, "%dx%d+%d+%d", width + 512, height + 512, 256, 256);
    std::string corner = std::to_string(width / 2) + "x" + std::to_string(height / 2) + "+0+0";
    const CropCase crops[] = {
        {"crop top-left", corner.c_str()}, {"crop at offset", inside}, {"crop extension", extend}};

    std::printf("%-18s %9s %9s %7s %9s %9s %7s  goal\n", "case", "time s", "floor s", "ratio", "peak MiB", "arrays",
                "ratio");
    auto row = [&](const char* name, const bench::Measure& m, double floor, double arrays_mib, bool goal) {
      const double tr = m.seconds / floor, mr = m.peak_mib / arrays_mib;
      const bool ok = tr <= 1.1 && mr <= 1.15;
      if (goal) all_ok = all_ok && ok;
      std::printf("%-18s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", name, m.seconds, floor, tr, m.peak_mib, arrays_mib,
                  mr,
                  !goal ? "-"
                  : ok  ? "met"
                        : "MISSED");
    };
    for (const CropCase& c : crops) {
      if (!only.empty()) break;
      // The crop's output must exist for its write floor: one untimed crop first.
      bench::run_case(self, "crop", {photo, out, c.spec}, 1);
      const std::vector<bench::Measure> ms = bench::run_interleaved(
          self, {{"crop", {photo, out, c.spec}}, {"write-floor", {out, floor_out}}, {"read-floor", {photo}}}, runs);
      const bench::Measure &m = ms[0], &w = ms[1];
      read.seconds = std::min(read.seconds, ms[2].seconds);
      // The arrays a crop holds: the source's, plus the workspace when it
      // copies blocks.
      const bool copies = std::strcmp(c.name, "crop top-left") != 0;
      const double arrays = src_mib + (copies ? bench::coefficient_bytes(out) / 1048576.0 : 0);
      row(c.name, m, read.seconds + w.seconds, arrays, true);
    }
    // A logo coded with the photo's tables, and one whose tables differ, so
    // that both images are rescaled to shared tables.
    for (int quality : {90, 75}) {
      if (!only.empty()) break;
      const std::string logo = dir + "/logo.jpg";
      bench::write_photo(logo, 1024, 768, quality, 2);
      bench::run_case(self, "drop", {photo, logo, out}, 1);
      const std::vector<bench::Measure> ms = bench::run_interleaved(self,
                                                                    {{"drop", {photo, logo, out}},
                                                                     {"write-floor", {out, floor_out}},
                                                                     {"read-floor", {logo}},
                                                                     {"plain-drop", {photo, logo, floor_out}}},
                                                                    runs);
      const bench::Measure &m = ms[0], &w = ms[1], &logo_read = ms[2], &plain = ms[3];
      row(quality == 90 ? "drop same tables" : "drop other tables", m, read.seconds + logo_read.seconds + w.seconds,
          src_mib + bench::coefficient_bytes(logo) / 1048576.0, false);
      const double tr = m.seconds / plain.seconds;
      all_ok = all_ok && tr <= 1.0;
      std::printf("%-18s %9.3f %9.3f %7.2f  against plain codec calls  %s\n", "", m.seconds, plain.seconds, tr,
                  tr <= 1.0 ? "met" : "MISSED");
    }
    std::printf(
        "\ngoals (crops): time <= 1.1 x (read floor + write floor), peak <= 1.15 x arrays held; drops <= 1.0 x the "
        "plain codec calls\n");

    // A frame saved with a logo and a legend, against the plain crop of the
    // same frame and against the crop and the two drops as file steps (each
    // reading and writing the frame again): drops coded with the photo's
    // tables, and drops in tables of their own, which rescales the frame.
    std::printf("\n%-22s %9s %9s %7s %9s %9s\n", "frame, logo, legend", "time s", "crop s", "ratio", "peak MiB",
                "crop MiB");
    for (int own : {0, 1}) {
      if (!only.empty() && only != "frame") break;
      const std::string drops = dir + (own ? "/own" : "/same");
      std::filesystem::create_directories(drops + "/drop");
      bench::write_photo(drops + "/drop/logo_2x2.jpg", 512, 256, own ? 75 : 90, 3);
      bench::write_photo(drops + "/drop/legend1_2x2.jpg", 768, 256, own ? 60 : 90, 4);
      const std::vector<bench::Measure> ms =
          bench::run_interleaved(self,
                                 {{"save-frame", {photo, out, inside, drops}},
                                  {"crop", {photo, floor_out, inside}},
                                  {"save-frame-steps", {photo, floor_out, inside, drops}}},
                                 runs);
      const double tr = ms[0].seconds / ms[1].seconds;
      const bool met = tr <= 1.2;
      all_ok = all_ok && met;
      std::printf("%-22s %9.3f %9.3f %7.2f %9.1f %9.1f  %s\n", own ? "one pass, own tables" : "one pass, same tables",
                  ms[0].seconds, ms[1].seconds, tr, ms[0].peak_mib, ms[1].peak_mib, met ? "met" : "MISSED");
      std::printf("%-22s %9.3f %9.3f %7.2f %9.1f %9.1f\n", "  as file steps", ms[2].seconds, ms[1].seconds,
                  ms[2].seconds / ms[1].seconds, ms[2].peak_mib, ms[1].peak_mib);
    }
    std::printf("goal: a frame with logo and legend <= 1.2 x the plain crop of it\n");

    // A crop decodes the whole scan, to check it, but keeps only its frame's
    // rows: 1024 x 768 at four heights, each against the same crop keeping
    // every row. The time is the same; the memory is the frame's.
    std::printf("\n%-18s %9s %9s %7s %9s %9s %7s  goal\n", "1024x768 crop at", "time s", "whole s", "ratio", "peak MiB",
                "whole", "ratio");
    const struct {
      const char* name;
      int y;
      double time_goal, peak_goal;  // 0: none
    } heights[] = {{"top", 0, 1.05, 0.1},
                   {"1/4 height", height / 4 - 384, 0, 0},  // centred on that line
                   {"1/2 height", height / 2 - 384, 1.05, 0},
                   {"bottom", height - 768, 1.05, 0}};
    for (const auto& hcase : heights) {
      if (!only.empty()) break;
      const std::string spec = "1024x768+512+" + std::to_string(hcase.y);
      const std::vector<bench::Measure> ms =
          bench::run_interleaved(self, {{"crop", {photo, out, spec}}, {"crop-whole", {photo, floor_out, spec}}}, runs);
      const double tr = ms[0].seconds / ms[1].seconds, mr = ms[0].peak_mib / ms[1].peak_mib;
      const bool met =
          (hcase.time_goal == 0 || tr <= hcase.time_goal) && (hcase.peak_goal == 0 || mr <= hcase.peak_goal);
      std::printf("%-18s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", hcase.name, ms[0].seconds, ms[1].seconds, tr,
                  ms[0].peak_mib, ms[1].peak_mib, mr,
                  hcase.time_goal == 0 && hcase.peak_goal == 0 ? "-"
                  : met                                        ? "met"
                                                               : "MISSED");
    }
    std::printf("goals: time <= 1.05 x keeping every row; top <= 0.1 x its peak\n");

    // Crops of photos with restart markers, at intervals cameras write: the
    // bottom one against the same crop decoding every interval above it;
    // the top one against reading the whole file (its check for damage
    // need not go past the interval after its last row).
    std::printf("\n%-24s %9s %9s %7s  %-28s goal\n", "1024x768, restarts", "time s", "ref s", "ratio", "reference");
    for (unsigned interval : {4u, 204u}) {
      if (!only.empty() && only != "restarts") break;
      const std::string marked = dir + "/restarts.jpg";
      bench::write_photo(marked, width, height, 90, 1, interval);
      const std::string bottom = "1024x768+512+" + std::to_string(height - 768), top = "1024x768+0+0";
      const std::vector<bench::Measure> ms = bench::run_interleaved(self,
                                                                    {{"crop", {marked, out, bottom}},
                                                                     {"crop-whole", {marked, floor_out, bottom}},
                                                                     {"crop", {marked, out, top}},
                                                                     {"read-floor", {marked}}},
                                                                    runs);
      const double br = ms[0].seconds / ms[1].seconds, tr = ms[2].seconds / ms[3].seconds;
      const bool bottom_met = br <= 0.3, top_met = tr <= 0.25;
      all_ok = all_ok && bottom_met && top_met;
      std::printf("bottom, every %-3u MCUs %9.3f %9.3f %7.2f  %-28s %s\n", interval, ms[0].seconds, ms[1].seconds, br,
                  "decoding every interval", bottom_met ? "met" : "MISSED");
      std::printf("top, every %-3u MCUs %12.3f %9.3f %7.2f  %-28s %s\n", interval, ms[2].seconds, ms[3].seconds, tr,
                  "reading the whole file", top_met ? "met" : "MISSED");
    }
    std::printf(
        "goals: the bottom crop <= 0.3 x decoding every interval; the top one <= 0.25 x reading the whole file\n");

    // A photo of 40,000 small metadata segments, cropped without them,
    // against the same photo without them: the segments are parsed in time
    // linear in their number.
    if (only.empty()) {
      const std::string small = dir + "/small.jpg", segmented = dir + "/segments.jpg";
      bench::write_photo(small, 1600, 1200, 90, 6);
      bench::add_segments(small, segmented, 40000);
      const std::vector<bench::Measure> ms =
          bench::run_interleaved(self,
                                 {{"crop-no-markers", {segmented, out, "800x600+0+0"}},
                                  {"crop-no-markers", {small, floor_out, "800x600+0+0"}}},
                                 runs);
      const double tr = ms[0].seconds / ms[1].seconds;
      const bool met = tr <= 3.0;
      all_ok = all_ok && met;
      std::printf("\n%-24s %9s %9s %7s  %-28s goal\n", "40,000 segments", "time s", "ref s", "ratio", "reference");
      std::printf("%-24s %9.3f %9.3f %7.2f  %-28s %s\n", "crop, --copy none", ms[0].seconds, ms[1].seconds, tr,
                  "the photo without them", met ? "met" : "MISSED");
      std::printf("goal: <= 3 x the same crop of the photo without the segments\n");
    }

    // A rotation against the floor: the codec reading every block and
    // writing them all again (jpeg_read_coefficients, then
    // jpeg_write_coefficients, nothing between); the turn moves each block
    // besides.
    {
      std::printf("\n%-18s %9s %9s %7s %9s %9s %7s  goal\n", "rotation", "time s", "floor s", "ratio", "peak MiB",
                  "arrays", "ratio");
      for (const char* op : {"90", "180", "transpose"}) {
        if (!only.empty() && only != "turn") break;
        bench::run_case(self, "rotate", {photo, out, op}, 1);  // its output, for the write floor
        const std::vector<bench::Measure> ms = bench::run_interleaved(
            self, {{"rotate", {photo, out, op}}, {"read-floor", {photo}}, {"write-floor", {out, floor_out}}}, runs);
        const double floor = ms[1].seconds + ms[2].seconds;
        const double tr = ms[0].seconds / floor, mr = ms[0].peak_mib / src_mib;
        const bool met = tr <= 1.0 && mr <= 1.1;
        all_ok = all_ok && met;
        std::printf("%-18s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", op, ms[0].seconds, floor, tr, ms[0].peak_mib,
                    src_mib, mr, met ? "met" : "MISSED");
      }
      std::printf(
          "goals: time <= 1.0 x the floor (the codec reading the arrays and writing them, nothing between), "
          "peak <= 1.1 x the source's arrays\n");
      // A mirror left to right keeps every block in its row: against plain
      // codec calls that mirror in the decoder's own arrays.
      if (only.empty() || only == "turn") {
        const std::vector<bench::Measure> ms = bench::run_interleaved(
            self, {{"rotate", {photo, out, "flip-h"}}, {"plain-mirror", {photo, floor_out}}}, runs);
        const double tr = ms[0].seconds / ms[1].seconds, mr = ms[0].peak_mib / ms[1].peak_mib;
        const bool met = tr <= 1.0 && mr <= 1.05;
        all_ok = all_ok && met;
        std::printf("%-18s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", "flip-h", ms[0].seconds, ms[1].seconds, tr,
                    ms[0].peak_mib, ms[1].peak_mib, mr, met ? "met" : "MISSED");
        std::printf("goal: flip-h <= 1.0 x the time and 1.05 x the peak of plain codec calls mirroring in place\n");
        // A turn against plain codec calls that hold the source's arrays
        // and a second one.
        const std::vector<bench::Measure> turns =
            bench::run_interleaved(self, {{"rotate", {photo, out, "90"}}, {"plain-turn", {photo, floor_out}}}, runs);
        const double turn_tr = turns[0].seconds / turns[1].seconds, turn_mr = turns[0].peak_mib / turns[1].peak_mib;
        const bool turn_met = turn_tr <= 0.8;
        all_ok = all_ok && turn_met;
        std::printf("%-18s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", "90 against plain", turns[0].seconds,
                    turns[1].seconds, turn_tr, turns[0].peak_mib, turns[1].peak_mib, turn_mr,
                    turn_met ? "met" : "MISSED");
        std::printf("goal: a turn <= 0.8 x the time of plain codec calls turning into a second array\n");
      }
    }

    // A photo of several scans (progressive, as web photos and some
    // cameras are): the codec holds its arrays whole whoever reads it. Each
    // operation against the floor on the same file (the codec reading every
    // block, and writing the output's again, nothing between), its peak
    // against the floor's (the larger of the two floors' peaks).
    if (only.empty() || only == "progressive") {
      const std::string prog = dir + "/progressive.jpg";
      bench::write_photo(prog, 6000, 4000, 90, 5, 0, true);
      std::printf("\n%-22s %9s %9s %7s %9s %9s %7s  goal\n", "progressive 24 MP", "time s", "floor s", "ratio",
                  "peak MiB", "floor", "ratio");
      const struct {
        const char *name, *op, *arg;
        double peak_goal;
      } cases[] = {{"whole-image crop", "crop", "6000x4000+0+0", 1.1},
                   {"180", "rotate", "180", 1.05},
                   {"flip-v", "rotate", "flip-v", 1.05},
                   {"flip-h", "rotate", "flip-h", 1.05},
                   {"90", "rotate", "90", 1.05},
                   {"transpose", "rotate", "transpose", 1.05}};
      for (const auto& pc : cases) {
        bench::run_case(self, pc.op, {prog, out, pc.arg}, 1);  // its output, for the write floor
        const std::vector<bench::Measure> ms = bench::run_interleaved(
            self, {{pc.op, {prog, out, pc.arg}}, {"read-floor", {prog}}, {"write-floor", {out, floor_out}}}, runs);
        const double floor = ms[1].seconds + ms[2].seconds, floor_peak = std::max(ms[1].peak_mib, ms[2].peak_mib);
        const double tr = ms[0].seconds / floor, mr = ms[0].peak_mib / floor_peak;
        const bool met = tr <= 1.0 && mr <= pc.peak_goal;
        all_ok = all_ok && met;
        std::printf("%-22s %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f  %s\n", pc.name, ms[0].seconds, floor, tr,
                    ms[0].peak_mib, floor_peak, mr, met ? "met" : "MISSED");
      }
      std::printf(
          "goals: time <= 1.0 x the floor; peak <= 1.1 x the floor's for the crop, 1.05 x for the turns (each band "
          "made "
          "as the encoder takes it)\n");
    }

    if (!only.empty()) {  // that part alone
      std::filesystem::remove_all(dir);
      return all_ok ? 0 : 3;
    }
    // Opening an image: decoding it to the display bitmap.
    const std::vector<bench::Measure> od =
        bench::run_interleaved(self, {{"open", {photo}}, {"decode-floor", {photo}}}, runs);
    const bench::Measure &open = od[0], &decode = od[1];
    std::printf("\n%-24s %9s %9s %7s  goal\n", "open (decode to bitmap)", "time s", "floor s", "ratio");
    // Its peak against the bitmap it makes (3 bytes a pixel, rows padded to
    // 4) and the process's own floor.
    const double bitmap_mib = double((width * 3 + 3) / 4 * 4) * height / 1048576.0;
    const double open_peak = open.peak_mib / (bitmap_mib + read.peak_mib - src_mib);
    const bool open_met = open.seconds <= 1.05 * decode.seconds && open_peak <= 1.1;
    std::printf("%-24s %9.3f %9.3f %7.2f  peak %.1f MiB, %.2f x its bitmap  %s\n", "decode_jpeg_file", open.seconds,
                decode.seconds, open.seconds / decode.seconds, open.peak_mib, open_peak, open_met ? "met" : "MISSED");
    all_ok = all_ok && open_met;

    // The first painted view of a photo fitted into a 1600 x 1000 view: the
    // codec's reduced decode that still covers the fitted size, against the
    // codec's full decode (the opening's own reference: the full decode here
    // is faster than it, which leaves the first look less to gain on it).
    {
      const double fit = std::min(1600.0 / width, 1000.0 / height);
      const int reduce = reduction_covering(fit);
      const std::vector<bench::Measure> fl = bench::run_interleaved(
          self, {{"first-look", {photo, std::to_string(reduce)}}, {"decode-floor", {photo}}, {"open", {photo}}}, runs);
      const double tr = fl[0].seconds / fl[1].seconds;
      const double bitmap_ratio = double(((width + reduce - 1) / reduce) * 3 + 3) / 4 * 4 *
                                  ((height + reduce - 1) / reduce) / (double((width * 3 + 3) / 4 * 4) * height);
      const bool met = tr <= 0.65 && bitmap_ratio <= 0.1;
      all_ok = all_ok && met;
      std::printf("%-24s %9.3f %9.3f %7.2f  bitmap %.3f x, peak %.1f against %.1f MiB  %s\n", "first look",
                  fl[0].seconds, fl[1].seconds, tr, bitmap_ratio, fl[0].peak_mib, fl[2].peak_mib,
                  met ? "met" : "MISSED");
      std::printf("%-24s %9.3f %9.3f %7.2f  against the full decode to a bitmap\n", "", fl[0].seconds, fl[2].seconds,
                  fl[0].seconds / fl[2].seconds);
      std::printf(
          "goals: opening <= 1.05 x the codec's decode and 1.1 x its bitmap's memory; first painted view <= "
          "0.65 x the codec's full decode, its bitmap <= 1/10 of the full one (1/%d)\n",
          reduce);
    }
  }
  // A project of 20 frames from three 24-megapixel photos, against the
  // frame-by-frame procedure (each frame through files of its own, the grid
  // file read back and written again for every frame).
  std::vector<std::string> photos;
  for (int p = 0; p < 3; ++p) {
    photos.push_back(dir + "/join" + std::to_string(p) + ".jpg");
    bench::write_photo(photos.back(), 6000, 4000, 90, 10 + p);
  }
  auto join_args = [&](int frames, const std::vector<std::string>& from) {
    std::vector<std::string> a = {std::to_string(frames), out};
    a.insert(a.end(), from.begin(), from.end());
    return a;
  };
  const std::vector<bench::Measure> jm =
      bench::run_interleaved(self,
                             {{"join", join_args(kJoinFrames, photos)},
                              {"join-frame-by-frame", join_args(kJoinFrames, photos)},
                              {"join-whole", join_args(kJoinFrames, photos)},
                              {"join", join_args(5, photos)},
                              {"join", join_args(10, photos)}},
                             runs);
  const bench::Measure &join = jm[0], &reference = jm[1], &whole = jm[2];
  const double ratio = join.seconds / reference.seconds;
  std::printf("\n%-28s %9s %12s %9s\n", "20-frame join, 5 x 4", "time s", "written MiB", "peak MiB");
  std::printf("%-28s %9.3f %12.1f %9.1f\n", "join_project", join.seconds, join.written_mib, join.peak_mib);
  std::printf("%-28s %9.3f %12.1f %9.1f\n", "frame by frame", reference.seconds, reference.written_mib,
              reference.peak_mib);
  std::printf("%-28s %9.3f %12.1f %9.1f\n", "join reading whole files", whole.seconds, whole.written_mib,
              whole.peak_mib);
  std::printf("ratio to frame by frame %.3f (goal 0.15, moonshot 0.06): %s; to reading whole files %.2f\n", ratio,
              ratio <= 0.06   ? "moonshot met"
              : ratio <= 0.15 ? "met"
                              : "MISSED",
              join.seconds / whole.seconds);
  std::printf("growth: 5 frames %.3f s, 10 frames %.3f s, 20 frames %.3f s (%.2f and %.2f x the 5-frame time)\n",
              jm[3].seconds, jm[4].seconds, join.seconds, jm[4].seconds / jm[3].seconds, join.seconds / jm[3].seconds);
  // Its memory against the frame-by-frame procedure's largest step (the
  // last one: the whole grid read and written once more).
  const double memory = join.peak_mib / reference.peak_mib;
  const bool memory_met = memory <= 1.5;
  std::printf("peak %.2f x the largest step of frame by frame (goal 1.5): %s\n", memory, memory_met ? "met" : "MISSED");
  all_ok = all_ok && ratio <= 0.15 && memory_met;

  // The same frames carrying the logo and the legend (coded with the
  // photos' tables), against the join without them.
  {
    const std::string drops = dir + "/join-drops";
    std::filesystem::create_directories(drops + "/drop");
    bench::write_photo(drops + "/drop/logo_2x2.jpg", 512, 256, 90, 3);
    bench::write_photo(drops + "/drop/legend1_2x2.jpg", 768, 256, 90, 4);
    std::vector<std::string> a = {std::to_string(kJoinFrames), out, drops};
    a.insert(a.end(), photos.begin(), photos.end());
    const std::vector<bench::Measure> dm =
        bench::run_interleaved(self, {{"join-drops", a}, {"join", join_args(kJoinFrames, photos)}}, runs);
    const double tr = dm[0].seconds / dm[1].seconds, mr = dm[0].peak_mib / dm[1].peak_mib;
    const bool met = tr <= 1.2 && mr <= 1.2;
    all_ok = all_ok && met;
    std::printf("\n%-28s %9s %9s %9s\n", "20 frames, logo and legend", "time s", "peak MiB", "ratio");
    std::printf("%-28s %9.3f %9.1f %9s\n", "join without them", dm[1].seconds, dm[1].peak_mib, "");
    std::printf("%-28s %9.3f %9.1f %4.2f/%4.2f  %s\n", "join with them", dm[0].seconds, dm[0].peak_mib, tr, mr,
                met ? "met" : "MISSED");
    std::printf("goal: time and peak <= 1.2 x the join without them\n");
  }

  // Four progressive 24-megapixel sources, against the frame-by-frame
  // procedure on them: each source's arrays are held whole while its
  // frames are cut.
  {
    std::vector<std::string> progressive;
    for (int p = 0; p < 4; ++p) {
      progressive.push_back(dir + "/progressive" + std::to_string(p) + ".jpg");
      bench::write_photo(progressive.back(), 6000, 4000, 90, 20 + p, 0, true);
    }
    const std::vector<bench::Measure> pm = bench::run_interleaved(
        self,
        {{"join", join_args(kJoinFrames, progressive)}, {"join-frame-by-frame", join_args(kJoinFrames, progressive)}},
        runs);
    const double tr = pm[0].seconds / pm[1].seconds, mr = pm[0].peak_mib / pm[1].peak_mib;
    const bool met = mr <= 1.5;
    all_ok = all_ok && met;
    std::printf("\n%-28s %9s %9s\n", "20 frames of 4 progressive", "time s", "peak MiB");
    std::printf("%-28s %9.3f %9.1f\n", "join_project", pm[0].seconds, pm[0].peak_mib);
    std::printf("%-28s %9.3f %9.1f\n", "frame by frame", pm[1].seconds, pm[1].peak_mib);
    std::printf("time %.3f x frame by frame; peak %.2f x its largest step (goal 1.5): %s\n", tr, mr,
                met ? "met" : "MISSED");
  }
  std::filesystem::remove_all(dir);
  return all_ok ? 0 : 3;
}
