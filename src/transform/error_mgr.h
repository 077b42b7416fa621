// The codec's error manager followed by the operation's return point: error
// exits print the codec's message and jump back to the operation, which
// releases everything and fails.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace quiltwin {

struct TransformErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump_buffer;
};

// The standard manager with the unwinding exit, the engine's messages, and
// a copy of every printed text kept as the last message.
void init_error_mgr(TransformErrorMgr* mgr);

// Leaves through the object's jump buffer after recording (and printing) a
// message of our own, for failures the codec has no text for.
[[noreturn]] void unwind_with_message(j_common_ptr cinfo, const char* message);

// Stops a decoder at a scan beyond max_scans(): each scan of a progressive
// file may cost a pass over the whole image, so thousands of tiny scans
// would run for minutes. progress must live as long as the decoder.
void install_scan_limit(j_decompress_ptr cinfo, jpeg_progress_mgr* progress);
int max_scans();
void set_max_scans(int scans);

void clear_last_message();
void set_last_message(const std::string& message);

}  // namespace quiltwin
