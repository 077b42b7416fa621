// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the benchmark: a photo-like test image, timing, and running a
// case in its own process to read its peak memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Writes a photo-like YCbCr 4:2:0 JPEG of the given size, with a restart
// marker every restart_mcus MCUs when that is not 0, in several scans when
// progressive.
void write_photo(const std::string& path, int width, int height, int quality, unsigned seed, unsigned restart_mcus = 0,
                 bool progressive = false);

// A copy of a JPEG file with `count` small metadata segments (comments and
// APP15 blocks of 32 bytes) after its start marker.
void add_segments(const std::string& path, const std::string& out, int count);

double now_seconds();

struct Measure {
  double seconds = 0;      // median of the runs
  double peak_mib = 0;     // largest resident set of a run
  double written_mib = 0;  // bytes the case wrote to files, as it reported
};

// Bytes this process has written so far (all write calls).
double written_bytes();

// Runs `bench_binary --case name args...` `runs` times in fresh processes;
// the case prints its own time, and optionally the bytes it wrote, on stdout.
Measure run_case(const std::string& self, const std::string& name, const std::vector<std::string>& args, int runs);

struct Case {
  std::string name;
  std::vector<std::string> args;
};

// Runs the cases in turn, round after round, so that a slow spell of the
// machine hits all of them alike; one measure per case.
std::vector<Measure> run_interleaved(const std::string& self, const std::vector<Case>& cases, int runs);

// Bytes of the whole-image coefficient arrays of a JPEG file.
std::uint64_t coefficient_bytes(const std::string& path);

// Floors: reading all coefficients of a file, and writing a file's
// coefficients out again and syncing it to disk (read untimed first).
double read_floor(const std::string& path);
double write_floor(const std::string& path, const std::string& out);
// A mirror left to right as plain codec calls make it: the whole file read,
// each row's blocks exchanged and mirrored in the codec's arrays, written
// and synced. For a photo of whole block groups.
double plain_mirror(const std::string& path, const std::string& out);
// A turn by 90 degrees as plain codec calls make it: the whole file read,
// each block moved turned into a second array, written and synced. For a
// photo of whole block groups.
double plain_turn(const std::string& path, const std::string& out);

// A plain full decode to pixels in memory, library defaults throughout.
double decode_floor(const std::string& path);

}  // namespace bench
