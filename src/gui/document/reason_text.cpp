// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/reason_text.h"

#include <QCoreApplication>
#include <QLocale>

namespace quiltwin {

namespace {

// Puts failures and notices into translated sentences. words gives the bare clause for a reason's
// code, and reason_text builds outwards from it: the damage's place in front, the codec's detail
// behind, then the file and what was being done with it. The texts for saving and joining call
// reason_text and put their own step or frame before its answer. An empty string means there is
// nothing to say, and those callers test for it before they add a colon.
QString num(long long v) { return QLocale().toString(v); }

// The path is kept whole, folders included, and read as UTF-8.
QString file_name(const std::string& path) { return QString::fromStdString(path); }

// The words alone, without the file, the damage's place or the detail.
QString words(const Reason& r) {
  // What each slot holds depends on the code, so the order of the arguments below must match the
  // order in which the Reason was filled.
  const auto& v = r.values;
  // Only NoPermission asks this; the other codes read the same for reading and writing.
  const bool writing = r.use == FileUse::Write || r.use == FileUse::CreateIn || r.use == FileUse::Replace;
  switch (r.code) {
    case ReasonCode::None:
      return {};
    case ReasonCode::NotFound:
      return QCoreApplication::translate("Quiltwin", "not found");
    case ReasonCode::NoPermission:
      return writing ? QCoreApplication::translate("Quiltwin", "no permission to write it")
                     : QCoreApplication::translate("Quiltwin", "no permission to read it");
    case ReasonCode::IsFolder:
      return QCoreApplication::translate("Quiltwin", "it is a folder, not a file");
    case ReasonCode::NotRegularFile:
      return QCoreApplication::translate("Quiltwin", "not a regular file");
    case ReasonCode::ReadOnly:
      return QCoreApplication::translate("Quiltwin", "the file is read-only");
    case ReasonCode::LinkLoop:
      return QCoreApplication::translate("Quiltwin", "its symbolic links go round in a loop");
    case ReasonCode::DanglingLink:
      return QCoreApplication::translate("Quiltwin", "it is a symbolic link to a missing file");
    case ReasonCode::DiskFull:
      return QCoreApplication::translate("Quiltwin", "the disk is full, or the file is larger than allowed");
    case ReasonCode::SystemError:
      // Decoded in the system's local encoding, while the other details are read as UTF-8. Where
      // the two differ, fromStdString would garble accented letters here.
      return QString::fromLocal8Bit(r.detail.c_str());
    case ReasonCode::AlreadyExists:
      return QCoreApplication::translate("Quiltwin", "a file of that name is already there");
    case ReasonCode::BadName:
      // The detail is the rejected name itself, shown in quotes.
      return QCoreApplication::translate("Quiltwin", "\"%1\" cannot be a file's name")
          .arg(QString::fromStdString(r.detail));
    case ReasonCode::ReadFailed:
      return QCoreApplication::translate("Quiltwin", "the file could not be read");
    case ReasonCode::NotJpeg:
      return QCoreApplication::translate("Quiltwin", "not a JPEG file");
    case ReasonCode::EmptyFile:
      return QCoreApplication::translate("Quiltwin", "the file is empty");
    case ReasonCode::EndsEarly:
      return QCoreApplication::translate("Quiltwin", "the file ends early");
    case ReasonCode::Corrupt:
      return QCoreApplication::translate("Quiltwin", "its data is corrupt");
    case ReasonCode::UnsupportedPrecision:
      return QCoreApplication::translate("Quiltwin", "a JPEG of a precision this program cannot edit");
    case ReasonCode::UnsupportedProcess:
      return QCoreApplication::translate("Quiltwin", "a lossless or hierarchical JPEG, which this program cannot edit");
    case ReasonCode::TooLargeForJpeg:
      return QCoreApplication::translate("Quiltwin", "larger than a JPEG can be (%1 pixels a side)").arg(num(v[0]));
    case ReasonCode::UnsupportedColour:
      // Without a name for the colour space, the longer sentence would have a hole in it, so a
      // shorter one is used.
      return r.detail.empty() ? QCoreApplication::translate("Quiltwin", "a colour space this program cannot show")
                              : QCoreApplication::translate(
                                    "Quiltwin",
                                    "its colour space is %1; only greyscale and colour (YCbCr, RGB) photos can be "
                                    "shown")
                                    .arg(QString::fromStdString(r.detail));
    case ReasonCode::TooManyScans:
      return QCoreApplication::translate("Quiltwin", "it has more than %1 scans").arg(num(v[0]));
    case ReasonCode::MetadataUnreadable:
      return QCoreApplication::translate("Quiltwin", "its metadata cannot be read");
    case ReasonCode::OverMemoryLimit:
      // First the need, then the limit. Both are printed as MiB without conversion, so they must
      // arrive in that unit.
      return QCoreApplication::translate("Quiltwin", "it needs %1 MiB of memory, more than the limit of %2 MiB")
          .arg(num(v[0]), num(v[1]));
    case ReasonCode::LikelyBomb:
      // The four slots are width, height, MiB needed and bytes of file, in that order.
      return QCoreApplication::translate(
                 "Quiltwin",
                 "an image of %1 x %2 pixels needs %3 MiB from %4 bytes of file: refused as a likely decompression "
                 "bomb (a larger memory limit allows it)")
          .arg(num(v[0]), num(v[1]), num(v[2]), num(v[3]));
    case ReasonCode::OutOfMemory:
      return QCoreApplication::translate("Quiltwin", "out of memory");
    case ReasonCode::GridTooLarge:
      return QCoreApplication::translate("Quiltwin",
                                         "the grid and its frame need %1 MiB of memory, more than the limit of %2 MiB")
          .arg(num(v[0]), num(v[1]));
    case ReasonCode::FrameOutside:
      return QCoreApplication::translate("Quiltwin", "the frame or the pasted image lies outside the photo");
    case ReasonCode::SamplingDiffers:
      return QCoreApplication::translate(
          "Quiltwin", "different sampling: the two images divide their colour into blocks differently");
    case ReasonCode::ColourSpaceDiffers:
      return QCoreApplication::translate("Quiltwin", "different colour space: %1")
          .arg(QString::fromStdString(r.detail));
    case ReasonCode::BlockLayoutDiffers:
      return QCoreApplication::translate(
          "Quiltwin", "the pasted image does not fit the photo's block layout (its sampling differs)");
    case ReasonCode::NeedsTrim:
      // The first slot is a switch, not a number to show: zero speaks of the width, anything else
      // of the height. The values 0, 1003, 16 say that the image is 1003 pixels wide, not a
      // multiple of 16. The brackets let one arg call fill whichever sentence was chosen.
      return (v[0] ? QCoreApplication::translate(
                         "Quiltwin", "not exact without trimming: the image is %1 pixels high, not a multiple of %2")
                   : QCoreApplication::translate(
                         "Quiltwin", "not exact without trimming: the image is %1 pixels wide, not a multiple of %2"))
          .arg(num(v[1]), num(v[2]));
    case ReasonCode::SmallerThanBlockGroup:
      return QCoreApplication::translate(
                 "Quiltwin", "the image is smaller than one block group (%1 x %2 pixels): trimming would leave nothing")
          .arg(num(v[0]), num(v[1]));
    case ReasonCode::ValueOutOfRange:
      // Again a switch: when it is not zero, the text adds that arithmetic coding could carry the
      // value.
      return v[0] ? QCoreApplication::translate("Quiltwin",
                                                "a value the chosen coding cannot carry; arithmetic coding can")
                  : QCoreApplication::translate("Quiltwin", "a value the chosen coding cannot carry");
    case ReasonCode::TablesTooCoarse:
      return QCoreApplication::translate("Quiltwin", "its quantization tables do not fit a baseline JPEG");
    case ReasonCode::DropCannotTurn:
      return QCoreApplication::translate(
          "Quiltwin",
          "it cannot be turned to lie as the photo does: it is damaged, or smaller than one block group, or "
          "too large");
    case ReasonCode::TurnedPastRoom:
      return QCoreApplication::translate(
                 "Quiltwin",
                 "its photo's block groups are smaller than when it was framed: turned, it is larger than the %1 x %2 "
                 "planned for it")
          .arg(num(v[0]), num(v[1]));
    case ReasonCode::CommentTooLong:
      // The limit comes from the JPEG format: a segment's 16-bit length counts its own two bytes,
      // which leaves 65535 - 2 = 65533 for the text.
      return QCoreApplication::translate("Quiltwin", "the comment is %1 bytes long; a comment holds at most 65533")
          .arg(num(v[0]));
    case ReasonCode::LayoutEmpty:
      // The four codes from here to GridBeyondJpeg give whole sentences with a capital and a full
      // stop; the other codes give clauses that can follow a colon.
      return QCoreApplication::translate("Quiltwin",
                                         "The layout needs at least one column and one row, and no negative spacing.");
    case ReasonCode::LayoutTooLarge:
      return QCoreApplication::translate("Quiltwin", "The layout's numbers must be at most 65500.");
    case ReasonCode::FrameBeyondJpeg:
      // The frame's number is printed as it comes, with no 1 added, unlike the index in
      // join_issue_text.
      return QCoreApplication::translate("Quiltwin", "Frame %1 lies outside the 65500-pixel limit of a JPEG image.")
          .arg(num(v[0]));
    case ReasonCode::GridBeyondJpeg:
      return QCoreApplication::translate("Quiltwin",
                                         "The grid would be %1 x %2 pixels; a JPEG image holds at most 65500 x 65500.")
          .arg(num(v[0]), num(v[1]));
    case ReasonCode::OutputIsDamagedSource:
      return QCoreApplication::translate(
          "Quiltwin",
          "it is damaged where a frame of it lies, and is the grid's output: it was left as it was; write the "
          "grid to another file");
    case ReasonCode::Cancelled:
      return QCoreApplication::translate("Quiltwin", "cancelled: nothing was written");
    case ReasonCode::TargetChanged:
      return QCoreApplication::translate(
          "Quiltwin",
          "it changed while its new file was being written (another program replaced or changed it): it was "
          "left as it is, and nothing was replaced");
    case ReasonCode::ChangedWhileJoined:
      return QCoreApplication::translate("Quiltwin", "it changed while the frames were being joined");
    case ReasonCode::Codec:
      return QString::fromStdString(r.detail);
  }
  // Reached when the code matches no case above, as with a new one not yet given words. The switch
  // has no default, so a compiler's warnings can point out the missing case.
  return QString::fromStdString(r.detail);
}

}  // namespace

// The order of the steps is the order of the sentence, from the inside out. A damaged a.jpg that
// ends early at byte 5120, with use Read and no detail to add, reads "a.jpg: damaged at byte 5120:
// the file ends early".
QString reason_text(const Reason& r) {
  if (r.empty()) return {};
  QString said = words(r);
  // A negative place means that it is not known, and only "damaged" is said. The byte is inserted
  // without the locale's digit grouping, unlike the numbers in words.
  if (r.damage())
    said = (r.at >= 0 ? QCoreApplication::translate("Quiltwin", "damaged at byte %1").arg(r.at)
                      : QCoreApplication::translate("Quiltwin", "damaged")) +
           ": " + said;
  // The codec's own words, for whoever searches for them.
  if (r.detail_adds()) said += " (" + QString::fromStdString(r.detail) + ")";
  // Without a file the use is not looked at, so a write failure that names no file does not say
  // "cannot write".
  if (r.file.empty()) return said;
  const QString file = file_name(r.file);
  switch (r.use) {
    case FileUse::ReadDrop:
      // When the image is not there, the sentence already says so, and what was gathered in said
      // is left out.
      return r.code == ReasonCode::NotFound
                 ? QCoreApplication::translate("Quiltwin", "the logo or legend image %1 is missing").arg(file)
                 : QCoreApplication::translate("Quiltwin", "the logo or legend image %1: %2").arg(file, said);
    case FileUse::Write:
      // Both texts go in with one arg call. Chained calls would search the file's name as well,
      // and a name such as "50%2.jpg" would have its %2 replaced by the reason.
      return QCoreApplication::translate("Quiltwin", "cannot write %1: %2").arg(file, said);
    case FileUse::CreateIn:
      // Here the reason's file is named as the folder in which the new file was to be made, not as
      // the file.
      return QCoreApplication::translate("Quiltwin", "cannot create a new file in the folder %1: %2").arg(file, said);
    case FileUse::Replace:
      return QCoreApplication::translate("Quiltwin", "cannot replace %1: %2").arg(file, said);
    // Plain reading needs no phrase of its own: the file's name and a colon are enough.
    case FileUse::Read:
    case FileUse::None:
      break;
  }
  return file + ": " + said;
}

// Chooses the opening by the step that failed and lets reason_text explain it. A result with no
// failed step gives an empty string, whatever its reason holds.
QString save_failure_text(const SaveResult& r) {
  const QString why = reason_text(r.reason);
  QString step;
  switch (r.failed) {
    case FrameStep::None:
      return {};
    case FrameStep::Write:
      // No step is put in front: for a reason with a file and a writing use, reason_text already
      // opens with "cannot write", "cannot create" or "cannot replace".
      return why;
    case FrameStep::Cut:
      step = QCoreApplication::translate("Quiltwin", "Cannot cut the frame");
      break;
    case FrameStep::Logo:
      step = QCoreApplication::translate("Quiltwin", "Cannot drop the logo");
      break;
    case FrameStep::Legend:
      step = QCoreApplication::translate("Quiltwin", "Cannot drop legend %1").arg(r.legend);
      break;
  }
  // The colon appears only when an explanation follows it.
  return why.isEmpty() ? step : step + ": " + why;
}

// A notice, not a failure: the frame itself is exact. The source is named as the caller gives it,
// and if the damage carries a file too, reason_text names that one again after the colon.
QString damage_outside_text(const QString& source, const Reason& damage) {
  return QCoreApplication::translate("Quiltwin", "the frame is exact; %1 is damaged outside it: %2")
      .arg(source, reason_text(damage));
}

// Works in two steps: the switch picks what happened to the frame, then the end puts the frame's
// number and title before it. What f.values holds depends on the issue, as with a Reason's values.
QString join_issue_text(const JoinFailure& f) {
  const QString why = reason_text(f.reason);
  // Adds the reason when there is one. The issues below that do not go through this helper leave
  // f.reason unmentioned, so a new issue whose cause matters has to use it.
  auto with = [&why](const QString& what) { return why.isEmpty() ? what : what + ": " + why; };
  QString said;
  switch (f.issue) {
    case FrameIssue::OutsideGrid:
      said = QCoreApplication::translate("Quiltwin", "outside the grid of %1 x %2").arg(f.values[0]).arg(f.values[1]);
      break;
    case FrameIssue::SourceUnreadable:
      said = with(QCoreApplication::translate("Quiltwin", "cannot read the source"));
      break;
    case FrameIssue::CannotTurn:
      said = with(QCoreApplication::translate("Quiltwin", "cannot be turned upright"));
      break;
    case FrameIssue::NoLogo:
      said = with(QCoreApplication::translate("Quiltwin", "no logo"));
      break;
    case FrameIssue::NoLegend:
      // The first value is the legend's number, printed as given.
      said = with(QCoreApplication::translate("Quiltwin", "no legend %1").arg(f.values[0]));
      break;
    case FrameIssue::CannotMakeGrid:
      said = with(QCoreApplication::translate("Quiltwin", "cannot make the grid"));
      break;
    case FrameIssue::NoGrid:
      said = QCoreApplication::translate("Quiltwin", "not placed: the grid could not be made from the first frame");
      break;
    case FrameIssue::NotPlaced:
      said = with(QCoreApplication::translate("Quiltwin", "not placed"));
      break;
    case FrameIssue::OtherSampling:
      // The four values are two pairs: the first describes the frame's sampling, the second the
      // grid's. Swapping them would blame the grid for the frame's sampling.
      said = QCoreApplication::translate("Quiltwin",
                                         "not placed: its chroma sampling is %1, the grid's %2 (a grid holds one "
                                         "sampling, that of its first frame)")
                 .arg(QString::fromStdString(sampling_name(f.values[0], f.values[1])),
                      QString::fromStdString(sampling_name(f.values[2], f.values[3])));
      break;
    case FrameIssue::PlacedInGrey:
      said = QCoreApplication::translate("Quiltwin", "placed in grey: the grid is greyscale, as its first frame");
      break;
    case FrameIssue::TrimmedUpright:
      // The values are the width and height left after trimming.
      said = QCoreApplication::translate("Quiltwin",
                                         "turned upright and trimmed to %1 x %2: a partial block group cannot move")
                 .arg(f.values[0])
                 .arg(f.values[1]);
      break;
    // Three profile cases are kept apart from here on: the grid does not carry the frame's
    // profile, the frame has none while the grid does, or both have one and they differ.
    case FrameIssue::ProfileNotCarried:
      said = QCoreApplication::translate(
          "Quiltwin",
          "its colours are described by an ICC profile the grid does not carry: they are shown as the grid's "
          "plain colours");
      break;
    case FrameIssue::NoProfile:
      said = QCoreApplication::translate(
          "Quiltwin",
          "it has no ICC colour profile, the grid has frame 1's: its colours are shown as that profile "
          "describes them");
      break;
    case FrameIssue::OtherProfile:
      said = QCoreApplication::translate(
          "Quiltwin",
          "its ICC colour profile is not the grid's (frame 1's): its colours are shown as the grid's profile "
          "describes them");
      break;
  }
  // The index counts from 0 and people count from 1, so index 2 is shown as "Frame 3". The number
  // goes in first; title and text follow in one call, so a % sign in the title cannot take the
  // text's place.
  return QCoreApplication::translate("Quiltwin", "Frame %1 (%2): %3")
      .arg(f.index + 1)
      .arg(QString::fromStdString(f.title), said);
}

// Every entry ends with a line end, the last one too, in the order of the list. An empty list
// gives an empty string.
QString join_issues_text(const std::vector<JoinFailure>& list) {
  QString text;
  for (const JoinFailure& f : list) text += join_issue_text(f) + "\n";
  return text;
}

}  // namespace quiltwin
