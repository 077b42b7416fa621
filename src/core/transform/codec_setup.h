// SPDX-License-Identifier: GPL-3.0-or-later
// Setting up the codec's objects the same way for every operation: the
// file operations and the one-pass join alike.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <string>

#include "core/transform/error_mgr.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

// A decoder with the engine's error manager (reasons to *reason), the
// control's scan limit, cancel flag and memory limit.
void create_decoder(j_decompress_ptr cinfo, TransformErrorMgr* err, jpeg_progress_mgr* progress, Reason* reason,
                    const TransformControl& control);

// Opens path (an input, see open_input; use says which) or leaves through
// cinfo's error exit with why not. No object with a destructor may live in
// a frame the jump leaves.
FILE* open_or_unwind(j_common_ptr cinfo, const char* path, FileUse use, long long* size);

// Keeps the markers of code whole in cinfo->marker_list, as
// jpeg_save_markers(cinfo, code, 0xFFFF) does, at a cost that does not
// grow with the markers kept before (the codec walks its whole list for
// each). JFIF and Adobe markers are still read for what they say of the
// image. cinfo->err must be a TransformErrorMgr.
void keep_markers(j_decompress_ptr cinfo, int code);

// Keeps the markers the copy option copies: comments, and all APP markers.
void save_markers(j_decompress_ptr cinfo, int copy_option);

void set_coding(j_compress_ptr cinfo, int coding_method);

// Writes the encoder's output to file, as jpeg_stdio_dest does, but in
// large pieces, each sent on its way to the disk as it is written; a
// failed write leaves through the error exit.
void file_destination(j_compress_ptr cinfo, FILE* file);

// Writes a comment marker when there is a comment; one too long for a marker
// leaves through the error exit (the codec would stop half way through the
// file).
void write_comment(j_compress_ptr cinfo, const char* comment, std::size_t length);

}  // namespace quiltwin
