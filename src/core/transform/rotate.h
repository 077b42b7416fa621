// SPDX-License-Identifier: GPL-3.0-or-later
// The lossless transforms of the image plane, block by block. From the
// definition of the DCT: a transposed block is the transposed coefficient
// matrix, and mirroring a block negates the coefficients of odd frequency in
// that direction. Pure functions, so the rules can be checked without a
// codec.
#pragma once

#include <cstdint>
#include <string>

#include "core/vocabulary/operation.h"

namespace quiltwin {

// Whether the transform exchanges the axes.
[[nodiscard]] bool transposes(Rotation r);

// The transform an Exif orientation value (1 to 8) asks for to show the
// photo upright; Rotation::None for 1 and for values out of range.
Rotation rotation_for_orientation(int orientation);

struct RotationPlan {
  bool valid = false;
  Reason refusal;  // why not, when not valid
  // The part of the source that is transformed (smaller than the source by
  // a partial iMCU on an edge that trimming leaves out) and the output size.
  std::uint32_t used_width = 0, used_height = 0;
  std::uint32_t out_width = 0, out_height = 0;
  bool trimmed = false;
};

// A partial iMCU may stay only at the right or bottom edge: where the
// transform moves the source's right column or bottom row of iMCUs
// elsewhere, it must be whole, or be trimmed away.
RotationPlan plan_rotation(Rotation r, std::uint32_t width, std::uint32_t height, std::uint32_t imcu_width,
                           std::uint32_t imcu_height, bool trim);

// Where source block (sx, sy) of a component goes; blocks_wide x
// blocks_high are the component's blocks in the used part of the source.
void output_block(Rotation r, std::uint32_t sx, std::uint32_t sy, std::uint32_t blocks_wide, std::uint32_t blocks_high,
                  std::uint32_t* ox, std::uint32_t* oy);

// Which source block goes to output block (ox, oy): output_block undone.
void source_block(Rotation r, std::uint32_t ox, std::uint32_t oy, std::uint32_t blocks_wide, std::uint32_t blocks_high,
                  std::uint32_t* sx, std::uint32_t* sy);

// What becomes of one block's 64 coefficients (natural order, row =
// vertical frequency): out[k] = in[from[k]], negated where flip[k] is -1.
struct BlockTransform {
  std::uint8_t from[64];
  std::int16_t flip[64];   // 0 or -1
  bool transpose = false;  // from[] is the transposition, else each value stays
};
BlockTransform block_transform(Rotation r);

// The moves spelled out for the two kinds (a transpose, or each value in
// its place), so that the compiler sees fixed indices and vectorizes.
inline void transform_block(const BlockTransform& t, const std::int16_t* in, std::int16_t* out) {
  if (t.transpose) {
    for (int v = 0; v < 8; ++v)
      for (int u = 0; u < 8; ++u) {
        const int k = v * 8 + u;
        out[k] = static_cast<std::int16_t>((in[u * 8 + v] ^ t.flip[k]) - t.flip[k]);
      }
    return;
  }
  for (int k = 0; k < 64; ++k) out[k] = static_cast<std::int16_t>((in[k] ^ t.flip[k]) - t.flip[k]);
}

// A quantization table (natural order) for the output of r.
void transform_table(Rotation r, std::uint16_t* quant);

}  // namespace quiltwin
