// SPDX-License-Identifier: GPL-3.0-or-later
// Images as blocks in memory, as a file this engine wrote would hold them,
// and what a step on them gives back.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/transform/geometry.h"
#include "core/transform/range_check.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

// Leaves new elements as they come, for blocks that are written over at
// once: no pass that zeroes them first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  explicit UninitializedAllocator(const UninitializedAllocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// One component's blocks, row by row. A frame's rows may hold more blocks
// than it has, and there may be more rows (its iMCUs' padding, always
// zero), so that the encoder can take the plane as it is.
struct Plane {
  JDIMENSION width = 0, height = 0;  // its blocks
  JDIMENSION stride = 0, held = 0;   // blocks a row holds, rows held
  std::vector<JCOEF, UninitializedAllocator<JCOEF>> coef;
  // All zero, or (zero false) for blocks the caller writes every one of;
  // the padding is zero either way.
  void resize(JDIMENSION w, JDIMENSION h, bool zero = true, JDIMENSION h_pad = 1, JDIMENSION v_pad = 1) {
    width = w;
    height = h;
    stride = (w + h_pad - 1) / h_pad * h_pad;
    held = (h + v_pad - 1) / v_pad * v_pad;
    if (zero) {
      coef.assign(std::size_t(stride) * held * DCTSIZE2, 0);
      return;
    }
    coef.resize(std::size_t(stride) * held * DCTSIZE2);
    if (stride > width)
      for (JDIMENSION r = 0; r < height; ++r)
        std::fill(at(r, width), at(r, 0) + std::size_t(stride) * DCTSIZE2, JCOEF(0));
    std::fill(at(height, 0), coef.data() + coef.size(), JCOEF(0));
  }
  JCOEF* at(JDIMENSION r, JDIMENSION c) { return coef.data() + (std::size_t(r) * stride + c) * DCTSIZE2; }
  const JCOEF* block(JDIMENSION r, JDIMENSION c) const {
    return coef.data() + (std::size_t(r) * stride + c) * DCTSIZE2;
  }
  JBLOCKROW row(JDIMENSION r) { return reinterpret_cast<JBLOCKROW>(at(r, 0)); }
};

// The quantization tables of an image by slot, and each component's slot.
struct Tables {
  UINT16 q[NUM_QUANT_TBLS][DCTSIZE2] = {};
  int slot[MAX_COMPONENTS] = {};
  const UINT16* of(int ci) const { return q[slot[ci]]; }
};

// Per component and coefficient, the largest magnitude among some blocks.
struct Magnitudes {
  std::int32_t m[MAX_COMPONENTS][DCTSIZE2] = {};
  void add(int ci, const JCOEF* coef) {
    for (int k = 0; k < DCTSIZE2; ++k) m[ci][k] = std::max<std::int32_t>(m[ci][k], std::abs(coef[k]));
  }
};

// An image as a file this engine wrote would hold it: its real blocks (the
// encoder makes the dummy blocks at the edges), the sampling it writes (1x1
// for one component).
struct BlockImage {
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  int precision = 8;
  JDIMENSION width = 0, height = 0;
  SamplingFactors sampling;
  Tables tables;
  std::vector<Plane> planes;
  BlockLayout layout() const { return layout_for(components, sampling.h, sampling.v, width, height, precision); }
  JDIMENSION imcu_width() const { return DCTSIZE * sampling.max_h; }
  JDIMENSION imcu_height() const { return DCTSIZE * sampling.max_v; }
  std::uint64_t bytes() const;
};

// The result of a step: ok, or why not, as the file operation reports it.
struct [[nodiscard]] StepResult {
  bool ok = false;
  Reason reason;                // the error, else the first warning
  long long damaged_at = -1;    // where the source's first damage was met
  Reason warning;               // made all the same, with this warning
  bool pasted_nothing = false;  // a drop that covered no whole block group
};

// A marker kept from a source, to be written again.
struct SavedMarker {
  int code;
  std::vector<JOCTET> data;
};

// The image turned as a turn of its file with trimming would turn it: the
// blocks moved and transformed, the tables and sampling transposed with the
// axes, and a partial block group that would move left out. False, the
// image as it was, with why in refusal, when trimming would leave nothing.
[[nodiscard]] bool turn_image(BlockImage* image, Rotation rotation, Reason* refusal);

// The reason of a range fault in blocks held in memory, or none when every
// coefficient is one the coding can carry.
// dc_only: its AC values are known to be within range (ac_bounded_by_tables).
Reason range_fault(const BlockImage& image, int coding, bool dc_only = false);

}  // namespace quiltwin
