// SPDX-License-Identifier: GPL-3.0-or-later
// Lossless JPEG operations, file to file. The grid of a join is built in
// one pass by build_grid (grid.h).
#pragma once

#include <string>

#include "core/vocabulary/crop_rect.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

// Writes the rectangle of src_path to dst_path; a rectangle larger than the
// source extends the canvas with zero (mid-grey) blocks. Negative values
// count as huge unsigned ones and are refused. dst_path may equal src_path.
// The destination is replaced only by the complete new file; after an error
// it is as it was. A source damaged where the rectangle does not reach
// gives the exact rectangle, its first warning in message and damaged_at
// saying where.
TransformResult crop_jpeg_file(const std::string& src_path, const std::string& dst_path, const CropRect& rect,
                               const std::string& comment, CodingMethod coding, CopyOption copy,
                               const TransformControl& control = {});

// Pastes drop_path into base_path at the position and writes the result to
// dst_path (which may equal base_path), as crop_jpeg_file writes.
TransformResult drop_jpeg_file(const std::string& base_path, const std::string& drop_path, const std::string& dst_path,
                               const DropPosition& position, const std::string& comment, CodingMethod coding,
                               CopyOption copy, const TransformControl& control = {});

// Writes src_path turned by the rotation to dst_path (which may equal
// src_path), as crop_jpeg_file writes. Where the transform would move a
// partial edge iMCU elsewhere, it is refused before anything is written,
// unless trim, which leaves that edge out. Auto on a photo already upright,
// in place, writes nothing (the result says unchanged).
TransformResult rotate_jpeg_file(const std::string& src_path, const std::string& dst_path, Rotation rotation, bool trim,
                                 const std::string& comment, CodingMethod coding, CopyOption copy,
                                 const TransformControl& control = {});

}  // namespace quiltwin
