// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/messages/reasons.h"

namespace quiltwin {

namespace {

// Puts a Reason into English. reason_words picks a phrase from the code alone, filling in numbers
// and detail; describe wraps that phrase with the place of the damage, the bracketed detail and
// the file, in that order, and lets the file's use choose the opening words. Both work from the
// reason they are given and keep no state. What a slot of the values means depends on the code, so
// whoever fills a Reason and the case that prints it must agree on the order.
std::string n(long long v) { return std::to_string(v); }

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// code added without words. The phrases start in lower case and often say "it" or "its", because
// describe may put the file's name and a colon before them.
std::string reason_words(const Reason& r) {
  const auto& v = r.values;
  switch (r.code) {
    case ReasonCode::None:
      return "";
    case ReasonCode::NotFound:
      return "not found";
    // Only the three uses that write speak of writing; Read, ReadDrop and None all fall to the
    // reading words.
    case ReasonCode::NoPermission:
      return r.use == FileUse::Write || r.use == FileUse::CreateIn || r.use == FileUse::Replace
                 ? "no permission to write it"
                 : "no permission to read it";
    case ReasonCode::IsFolder:
      return "it is a folder, not a file";
    case ReasonCode::NotRegularFile:
      return "not a regular file";
    case ReasonCode::ReadOnly:
      return "the file is read-only";
    case ReasonCode::LinkLoop:
      return "its symbolic links go round in a loop";
    case ReasonCode::DanglingLink:
      return "it is a symbolic link to a missing file";
    case ReasonCode::DiskFull:
      return "the disk is full, or the file is larger than allowed";
    // The detail is itself the phrase here, which is why describe compares the two before it adds
    // brackets.
    case ReasonCode::SystemError:
      return r.detail;
    case ReasonCode::AlreadyExists:
      return "a file of that name is already there";
    case ReasonCode::BadName:
      return "\"" + r.detail + "\" cannot be a file's name";
    case ReasonCode::ReadFailed:
      return "the file could not be read";
    case ReasonCode::NotJpeg:
      return "not a JPEG file";
    case ReasonCode::EmptyFile:
      return "the file is empty";
    case ReasonCode::EndsEarly:
      return "the file ends early";
    case ReasonCode::Corrupt:
      return "its data is corrupt";
    case ReasonCode::UnsupportedPrecision:
      return "a JPEG of a precision this program cannot edit";
    case ReasonCode::UnsupportedProcess:
      return "a lossless or hierarchical JPEG, which this program cannot edit";
    case ReasonCode::TooLargeForJpeg:
      return "larger than a JPEG can be (" + n(v[0]) + " pixels a side)";
    case ReasonCode::UnsupportedColour:
      return r.detail.empty()
                 ? "a colour space this program cannot show"
                 : "its colour space is " + r.detail + "; only greyscale and colour (YCbCr, RGB) photos can be shown";
    case ReasonCode::TooManyScans:
      return "it has more than " + n(v[0]) + " scans";
    case ReasonCode::MetadataUnreadable:
      return "its metadata cannot be read";
    // The need comes first, then the limit: {900, 512} reads "it needs 900 MiB of memory, more
    // than the limit of 512 MiB". GridTooLarge takes the same order.
    case ReasonCode::OverMemoryLimit:
      return "it needs " + n(v[0]) + " MiB of memory, more than the limit of " + n(v[1]) + " MiB";
    // Takes four values in this order: the two sides in pixels, the MiB needed and the file's size
    // in bytes.
    case ReasonCode::LikelyBomb:
      return "an image of " + n(v[0]) + " x " + n(v[1]) + " pixels needs " + n(v[2]) + " MiB from " + n(v[3]) +
             " bytes of file: refused as a likely decompression bomb (a larger memory limit allows it)";
    case ReasonCode::OutOfMemory:
      return "out of memory";
    case ReasonCode::GridTooLarge:
      return "the grid and its frame need " + n(v[0]) + " MiB of memory, more than the limit of " + n(v[1]) + " MiB";
    case ReasonCode::FrameOutside:
      return "the frame or the pasted image lies outside the photo";
    case ReasonCode::SamplingDiffers:
      return "different sampling: the two images divide their colour into blocks differently";
    case ReasonCode::ColourSpaceDiffers:
      return "different colour space: " + r.detail;
    case ReasonCode::BlockLayoutDiffers:
      return "the pasted image does not fit the photo's block layout (its sampling differs)";
    case ReasonCode::NeedsTrim:
      // v[0] is a switch, not a number to print: zero speaks of the width, anything else of the
      // height. So {0, 1003, 16} reads "the image is 1003 pixels wide, not a multiple of 16".
      return "not exact without trimming: the image is " + n(v[1]) + (v[0] ? " pixels high" : " pixels wide") +
             ", not a multiple of " + n(v[2]);
    case ReasonCode::SmallerThanBlockGroup:
      return "the image is smaller than one block group (" + n(v[0]) + " x " + n(v[1]) +
             " pixels): trimming would leave nothing";
    case ReasonCode::ValueOutOfRange:
      // Here too v[0] is a switch: nonzero adds the hint that arithmetic coding can carry the
      // value.
      return v[0] ? "a value the chosen coding cannot carry; arithmetic coding can"
                  : "a value the chosen coding cannot carry";
    case ReasonCode::TablesTooCoarse:
      return "its quantization tables do not fit a baseline JPEG";
    case ReasonCode::DropCannotTurn:
      return "it cannot be turned to lie as the photo does: it is damaged, or smaller than one block group, or too "
             "large";
    case ReasonCode::TurnedPastRoom:
      return "its photo's block groups are smaller than when it was framed: turned, it is larger than the " + n(v[0]) +
             " x " + n(v[1]) + " planned for it";
    case ReasonCode::CommentTooLong:
      // A JPEG marker segment gives its length in 16 bits and counts those two bytes in it, which
      // leaves 65535 - 2 = 65533 for the text. check_layout in join.cpp refuses at the same
      // number, so the two must change together.
      return "the comment is " + n(v[0]) + " bytes long; a comment holds at most 65533";
    case ReasonCode::LayoutEmpty:
      // This and the next three layout phrases are whole sentences with a full stop, which read
      // well only with nothing put before them; check_layout gives them a code and numbers.
      return "The layout needs at least one column and one row, and no negative spacing.";
    case ReasonCode::LayoutTooLarge:
      return "The layout's numbers must be at most 65500.";
    case ReasonCode::FrameBeyondJpeg:
      // Printed as it comes, so the caller must already count from 1, as check_layout does by
      // passing i + 1.
      return "Frame " + n(v[0]) + " lies outside the 65500-pixel limit of a JPEG image.";
    case ReasonCode::GridBeyondJpeg:
      return "The grid would be " + n(v[0]) + " x " + n(v[1]) + " pixels; a JPEG image holds at most 65500 x 65500.";
    case ReasonCode::OutputIsDamagedSource:
      return "it is damaged where a frame of it lies, and is the grid's output: it was left as it was; write the "
             "grid to another file";
    case ReasonCode::Cancelled:
      return "cancelled: nothing was written";
    case ReasonCode::TargetChanged:
      return "it changed while its new file was being written (another program replaced or changed it): it was "
             "left as it is, and nothing was replaced";
    case ReasonCode::ChangedWhileJoined:
      return "it changed while the frames were being joined";
    case ReasonCode::Codec:
      return r.detail;
  }
  // Reached only when the code holds a value that is none of the enumerators; the detail is then
  // all there is to say.
  return r.detail;
}

// An empty reason gives an empty string, and the frame messages in join.cpp rely on that to leave
// out their colon.
std::string describe(const Reason& r) {
  if (r.empty()) return "";
  std::string said = reason_words(r);
  // A negative position means that the place of the damage is not known, so only "damaged" is
  // said; byte 0 is a valid place and is named.
  if (r.damage()) said = (r.at >= 0 ? "damaged at byte " + n(r.at) : std::string("damaged")) + ": " + said;
  // The codec's or the system's words, unless they are what was said.
  if (r.detail_adds() && r.detail != said) said += " (" + r.detail + ")";
  if (r.file.empty()) return said;
  switch (r.use) {
    case FileUse::ReadDrop:
      // A missing image gets a sentence of its own, in which the phrase built so far, with any
      // bracketed detail, is not used.
      return r.code == ReasonCode::NotFound ? "the logo or legend image " + r.file + " is missing"
                                            : "the logo or legend image " + r.file + ": " + said;
    case FileUse::Write:
      return "cannot write " + r.file + ": " + said;
    case FileUse::CreateIn:
      return "cannot create a new file in the folder " + r.file + ": " + said;
    case FileUse::Replace:
      return "cannot replace " + r.file + ": " + said;
    // Plain reading and no stated use share the neutral form below, for example "a.jpg: the file
    // is empty".
    case FileUse::Read:
    case FileUse::None:
      break;
  }
  return r.file + ": " + said;
}

}  // namespace quiltwin
