// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/rotate.h"

namespace quiltwin {
namespace {

// Describes each transform as an optional transpose followed by mirrors, and derives everything
// else from that one description: the usable and output sizes, where blocks go, how coefficients
// move and change sign, and the quantization table. Because the block mappings, coefficient moves
// and size plan read the same flags, they agree with one another. The block counts given to the
// mappings must be those of the used area from the plan, not of the untrimmed source.
struct Axes {
  bool mirror_x, mirror_y, transpose;
};

// Each transform as: optionally transpose, then mirror the result's axes.
// Rotating 90 clockwise is transpose then mirror left-right; 270 is
// transpose then mirror top-bottom; transverse transposes and mirrors both.
Axes axes_of(Rotation r) {
  switch (r) {
    case Rotation::Rotate90:
      return {true, false, true};
    case Rotation::Rotate180:
      return {true, true, false};
    case Rotation::Rotate270:
      return {false, true, true};
    case Rotation::FlipHorizontal:
      return {true, false, false};
    case Rotation::FlipVertical:
      return {false, true, false};
    case Rotation::Transpose:
      return {false, false, true};
    case Rotation::Transverse:
      return {true, true, true};
    // Auto moves nothing here, so an orientation has to be turned into a concrete transform before
    // it gets this far.
    case Rotation::None:
    case Rotation::Auto:
      break;
  }
  return {false, false, false};
}

}  // namespace

[[nodiscard]] bool transposes(Rotation r) { return axes_of(r).transpose; }

Rotation rotation_for_orientation(int orientation) {
  switch (orientation) {
    case 2:
      return Rotation::FlipHorizontal;
    case 3:
      return Rotation::Rotate180;
    case 4:
      return Rotation::FlipVertical;
    case 5:
      return Rotation::Transpose;
    case 6:
      return Rotation::Rotate90;
    case 7:
      return Rotation::Transverse;
    case 8:
      return Rotation::Rotate270;
    default:
      return Rotation::None;
  }
}

// On refusal valid stays false and the output sizes stay 0. For Rotate90 with height 100 and iMCU
// height 16, the 4 leftover rows would land on the left edge: without trim this is refused, with
// trim used_height is 96 and so is out_width.
RotationPlan plan_rotation(Rotation r, std::uint32_t width, std::uint32_t height, std::uint32_t imcu_width,
                           std::uint32_t imcu_height, bool trim) {
  RotationPlan p;
  const Axes a = axes_of(r);
  // An output axis mirrored comes from the source's x axis, or from its y
  // axis when the transform transposes.
  const bool whole_columns = a.transpose ? a.mirror_y : a.mirror_x;
  const bool whole_rows = a.transpose ? a.mirror_x : a.mirror_y;
  p.used_width = width;
  p.used_height = height;
  const bool partial_columns = whole_columns && width % imcu_width != 0;
  const bool partial_rows = whole_rows && height % imcu_height != 0;
  if ((partial_columns || partial_rows) && !trim) {
    // When both edges are partial, only the height is reported.
    p.refusal = partial_rows ? reason_of(ReasonCode::NeedsTrim, {1, height, imcu_height})
                             : reason_of(ReasonCode::NeedsTrim, {0, width, imcu_width});
    return p;
  }
  if (partial_columns) p.used_width = width / imcu_width * imcu_width;
  if (partial_rows) p.used_height = height / imcu_height * imcu_height;
  // Trimming a side shorter than one iMCU leaves nothing: width 10 with iMCU width 16 gives 0.
  if (p.used_width == 0 || p.used_height == 0) {
    p.refusal = reason_of(ReasonCode::SmallerThanBlockGroup, {imcu_width, imcu_height});
    return p;
  }
  p.trimmed = p.used_width != width || p.used_height != height;
  p.out_width = a.transpose ? p.used_height : p.used_width;
  p.out_height = a.transpose ? p.used_width : p.used_height;
  p.valid = true;
  return p;
}

void output_block(Rotation r, std::uint32_t sx, std::uint32_t sy, std::uint32_t blocks_wide, std::uint32_t blocks_high,
                  std::uint32_t* ox, std::uint32_t* oy) {
  const Axes a = axes_of(r);
  // The transposed picture is blocks_high wide and blocks_wide high.
  const std::uint32_t tx = a.transpose ? sy : sx, ty = a.transpose ? sx : sy;
  // Mirroring comes after the transpose, so it counts from the transposed extents. Rotate90 on 4 x
  // 3 blocks sends (0, 0) to (2, 0), the top right corner.
  const std::uint32_t tw = a.transpose ? blocks_high : blocks_wide, th = a.transpose ? blocks_wide : blocks_high;
  *ox = a.mirror_x ? tw - 1 - tx : tx;
  *oy = a.mirror_y ? th - 1 - ty : ty;
}

void source_block(Rotation r, std::uint32_t ox, std::uint32_t oy, std::uint32_t blocks_wide, std::uint32_t blocks_high,
                  std::uint32_t* sx, std::uint32_t* sy) {
  const Axes a = axes_of(r);
  const std::uint32_t tw = a.transpose ? blocks_high : blocks_wide, th = a.transpose ? blocks_wide : blocks_high;
  // The steps are undone in reverse order, mirror first and then transpose.
  const std::uint32_t tx = a.mirror_x ? tw - 1 - ox : ox, ty = a.mirror_y ? th - 1 - oy : oy;
  *sx = a.transpose ? ty : tx;
  *sy = a.transpose ? tx : ty;
}

BlockTransform block_transform(Rotation r) {
  const Axes a = axes_of(r);
  BlockTransform t;
  t.transpose = a.transpose;
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      // out[v][u] is the transposed (or same) coefficient, negated where the
      // mirrored direction's frequency is odd.
      t.from[v * 8 + u] = static_cast<std::uint8_t>(a.transpose ? u * 8 + v : v * 8 + u);
      // Here u and v are output frequencies, since the mirrors follow the transpose. Two negations
      // cancel: under Rotate180, u = 1, v = 0 is negated but u = v = 1 is not. The value -1 has
      // all bits set, so (x ^ -1) + 1 gives -x without a branch.
      t.flip[v * 8 + u] = ((a.mirror_x && (u & 1)) != (a.mirror_y && (v & 1))) ? -1 : 0;
    }
  return t;
}

void transform_table(Rotation r, std::uint16_t* quant) {
  // Mirroring changes only signs, so the step sizes stay put unless the axes are exchanged.
  if (!transposes(r)) return;
  // Visiting only entries above the diagonal swaps each pair once; a full loop would swap them
  // back.
  for (int v = 0; v < 8; ++v)
    for (int u = v + 1; u < 8; ++u) {
      const std::uint16_t t = quant[v * 8 + u];
      quant[v * 8 + u] = quant[u * 8 + v];
      quant[u * 8 + v] = t;
    }
}

}  // namespace quiltwin
