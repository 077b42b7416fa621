// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/blocks.h"

#include "core/transform/rotate.h"

namespace quiltwin {

// Sizes, turns and range-checks an image held as planes of coefficient blocks. The size counts
// padding blocks too, multiplied in 64 bits. A turn builds a second image from the first and moves
// it over the first only at the end, so a refusal leaves the caller's image untouched.
std::uint64_t BlockImage::bytes() const {
  std::uint64_t total = 0;
  for (const Plane& p : planes) total += std::uint64_t(p.stride) * p.held * sizeof(JBLOCK);
  return total;
}

bool turn_image(BlockImage* image, Rotation rotation, Reason* refusal) {
  // Auto counts as no turn here, and refusal is not written.
  if (rotation == Rotation::None || rotation == Rotation::Auto) return true;
  const RotationPlan plan =
      plan_rotation(rotation, image->width, image->height, image->imcu_width(), image->imcu_height(), true);
  if (!plan.valid) {
    *refusal = plan.refusal;
    return false;
  }
  const bool swap = transposes(rotation);
  BlockImage out;
  out.components = image->components;
  out.color = image->color;
  out.precision = image->precision;
  out.width = plan.out_width;
  out.height = plan.out_height;
  out.sampling = image->sampling;
  out.tables = image->tables;
  if (swap) out.sampling.transpose();
  // Goes by slot, not by component, so a table that several components share is transformed once.
  for (auto& q : out.tables.q) transform_table(rotation, q);
  // Must follow the size and sampling set above, which layout() reads.
  const BlockLayout layout = out.layout();
  const BlockTransform turn = block_transform(rotation);
  out.planes.resize(out.components);
  for (int ci = 0; ci < out.components; ++ci) {
    const SamplingFactors& f = image->sampling;
    // The source's blocks in its used part, as the file's turn counts them.
    const JDIMENSION wide = (plan.used_width * f.h[ci] + 8 * f.max_h - 1) / (8 * f.max_h);
    // Rounds up, so a partly filled block counts: 24 used rows with v 1 of max_v 2 give (24 + 15)
    // / 16 = 2.
    const JDIMENSION high = (plan.used_height * f.v[ci] + 8 * f.max_v - 1) / (8 * f.max_v);
    Plane& to = out.planes[ci];
    // Zeroed, as blocks that no source block lands on are never written.
    to.resize(layout.width_in_blocks[ci], layout.height_in_blocks[ci], true, JDIMENSION(layout.h[ci]),
              JDIMENSION(layout.v[ci]));
    const Plane& from = image->planes[ci];
    for (JDIMENSION sy = 0; sy < high && sy < from.height; ++sy)
      for (JDIMENSION sx = 0; sx < wide && sx < from.width; ++sx) {
        std::uint32_t ox, oy;
        output_block(rotation, sx, sy, wide, high, &ox, &oy);
        if (ox < to.width && oy < to.height) transform_block(turn, from.block(sy, sx), to.at(oy, ox));
      }
  }
  *image = std::move(out);
  return true;
}

Reason range_fault(const BlockImage& image, int coding, bool dc_only) {
  RangeFault fault;
  auto row_at = [&image](int ci, JDIMENSION r) {
    return const_cast<JBLOCKROW>(reinterpret_cast<const JBLOCK*>(image.planes[ci].block(r, 0)));
  };
  return range_ok(image.layout(), coding, row_at, &fault, dc_only) ? Reason() : range_reason(fault);
}

}  // namespace quiltwin
