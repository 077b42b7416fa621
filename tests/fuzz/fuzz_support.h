// Shared by the fuzz targets: inputs go through real files, as in use.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/dib.h"
#include "transform/jpeg_transform.h"

namespace quiltwin::fuzz {

// A file of this process, rewritten for every input.
inline std::string scratch(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/quiltwin-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Small limits, so that huge declarations fail as they would on a small
// machine instead of tripping the fuzzer's own memory limit.
inline TransformControl small_limits() {
  TransformControl c;
  c.memory_limit = std::uint64_t(256) << 20;
  return c;
}

}  // namespace quiltwin::fuzz
