// SPDX-License-Identifier: GPL-3.0-or-later
// Why an operation failed or warned, as a code with its numbers: the
// command line words it in English, the window in the user's language. The
// codec's or the system's own words ride along as a detail.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quiltwin {

// The numbers a code carries (Reason::values) are named beside it.
enum class ReasonCode : std::uint8_t {
  None,
  // The file as the system opens, reads or writes it.
  NotFound,
  NoPermission,
  IsFolder,
  NotRegularFile,
  ReadOnly,
  LinkLoop,
  DanglingLink,
  DiskFull,
  AlreadyExists,
  BadName,      // detail: the name
  SystemError,  // values: the error number; detail: the system's words
  // What the file holds.
  ReadFailed,
  NotJpeg,
  EmptyFile,
  EndsEarly,  // damage: Reason::at
  Corrupt,    // damage: Reason::at
  UnsupportedPrecision,
  UnsupportedProcess,
  TooLargeForJpeg,    // values: the largest side
  UnsupportedColour,  // detail: the colour space's name
  TooManyScans,       // values: the limit
  MetadataUnreadable,
  // Memory.
  OverMemoryLimit,  // values: MiB needed, MiB allowed
  LikelyBomb,       // values: width, height, MiB needed, bytes of file
  OutOfMemory,
  GridTooLarge,  // values: MiB the grid and its frame need, MiB allowed
  // What was asked of the file.
  FrameOutside,
  SamplingDiffers,     // values: component, its h:v, the base's h:v
  ColourSpaceDiffers,  // detail: the two spaces
  BlockLayoutDiffers,
  NeedsTrim,              // values: 1 for the height (else the width), its pixels, the block group's
  SmallerThanBlockGroup,  // values: the block group's width and height
  ValueOutOfRange,        // values: 1 when arithmetic coding can carry it; detail: where
  TablesTooCoarse,
  DropCannotTurn,
  TurnedPastRoom,  // values: the width and height planned for the frame  // a logo or legend that has to be turned to
                   // lie as the photo does
  CommentTooLong,  // values: its bytes
  // A join's layout.
  LayoutEmpty,
  LayoutTooLarge,
  FrameBeyondJpeg,  // values: the frame (from 1)
  GridBeyondJpeg,   // values: the grid's width and height
  OutputIsDamagedSource,
  // The run.
  Cancelled,
  TargetChanged,
  ChangedWhileJoined,  // a source of a join
  // Any other word of the codec's: detail.
  Codec,
};

// What was being done to Reason::file.
enum class FileUse : std::uint8_t { None, Read, ReadDrop, Write, CreateIn, Replace };

struct Reason {
  ReasonCode code = ReasonCode::None;
  FileUse use = FileUse::None;
  std::string file;   // the file it is about, when the reason names one
  long long at = -1;  // where in the file its first damage was met, when known
  std::array<long long, 4> values{};
  std::string detail;  // the codec's or the system's own words

  [[nodiscard]] bool empty() const { return code == ReasonCode::None; }
  explicit operator bool() const { return !empty(); }
  // Damage in the file, rather than a file that cannot be worked on.
  [[nodiscard]] bool damage() const { return code == ReasonCode::EndsEarly || code == ReasonCode::Corrupt; }
  // Whether the detail adds to the words: the codec's own words do, for
  // whoever searches for them; the system's, for an error the words name,
  // and a detail the words carry do not.
  [[nodiscard]] bool detail_adds() const;
};

[[nodiscard]] Reason reason_of(ReasonCode code, std::array<long long, 4> values = {}, std::string detail = "");

// A system error (errno) met in `use` of file.
[[nodiscard]] Reason system_reason(int errnum, FileUse use, std::string file);

// The system's words for an error number; safe on any thread.
[[nodiscard]] std::string error_text(int errnum);

}  // namespace quiltwin
