// Lossless JPEG operations, file to file: the only entry points into the
// transform engine.
#pragma once

#include <cstdint>
#include <string>

namespace quiltwin {

enum CodingMethod { CODING_STANDARD = 0, CODING_OPTIMIZED = 1, CODING_ARITHMETIC = 2 };

enum CopyOption { COPY_NONE = 0, COPY_COMMENTS = 1, COPY_ALL = 2 };

enum RegionCode { REGION_UNSET = 0, REGION_FROM_START = 1, REGION_FROM_END = 2 };

// Writes the rectangle width x height at (x_offset, y_offset) of src_path to
// dst_path; a rectangle larger than the source extends the canvas with
// zero (mid-grey) blocks. Negative values count as huge unsigned ones and are
// refused. dst_path may equal src_path. True only when no codec warning was
// counted.
bool crop_jpeg_file(const std::string& src_path, const std::string& dst_path,
                    int x_offset, int y_offset, int width, int height,
                    const std::string& comment, int coding_method,
                    int copy_option);

// Pastes drop_path into base_path at the given edge distances and writes the
// result to dst_path (which may equal base_path).
bool drop_jpeg_file(const std::string& base_path, const std::string& drop_path,
                    const std::string& dst_path, RegionCode x_code, int x_offset,
                    RegionCode y_code, int y_offset, const std::string& comment,
                    int coding_method, int copy_option);

// A quarter of physical memory: the default of the memory limits.
std::uint64_t default_memory_limit();

// Bound on the coefficient memory one operation may ask the codec for.
// Defaults to default_memory_limit().
std::uint64_t coefficient_memory_limit();
void set_coefficient_memory_limit(std::uint64_t bytes);

// The codec's last error or first warning text of the most recent operation
// (empty when it ran clean), for callers that report failures in their own
// words.
const std::string& last_transform_message();

// "what: message" with the last message, or what alone when there is none.
std::string with_transform_message(const std::string& what);

// Whether the most recent operation wrote its destination in full, which is
// the case for a false result caused only by warnings.
bool last_transform_completed();

}  // namespace quiltwin
