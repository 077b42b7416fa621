// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/actions.h"

#include <QtGlobal>

#include <array>

namespace quiltwin {
namespace {

// clang-format off
constexpr ActionSpec kSpecs[] = {
    {ActionId::Open, QT_TRANSLATE_NOOP("Quiltwin", "&Open...\tCtrl+O"),
     QT_TRANSLATE_NOOP("Quiltwin", "Open an existing document\nOpen File"), nullptr, 0},
    // Ctrl+W is the photo window's own: it closes that window.
    {ActionId::Close, QT_TRANSLATE_NOOP("Quiltwin", "&Close"),
     QT_TRANSLATE_NOOP("Quiltwin", "Close the active document"), nullptr, kNeedsImage},
    {ActionId::SaveFrameAs, QT_TRANSLATE_NOOP("Quiltwin", "&Save Frame As...\tCtrl+S"),
     QT_TRANSLATE_NOOP("Quiltwin", "Save active frame as new document\nSave Frame"), nullptr, kNeedsImage},
    {ActionId::Preferences, QT_TRANSLATE_NOOP("Quiltwin", "Pr&eferences..."),
     QT_TRANSLATE_NOOP("Quiltwin", "Select Preferences"), nullptr, 0},
    {ActionId::Print, QT_TRANSLATE_NOOP("Quiltwin", "&Print...\tCtrl+P"),
     QT_TRANSLATE_NOOP("Quiltwin", "Print the active document\nPrint Image"), nullptr, kNeedsImage},
    {ActionId::PrintPreview, QT_TRANSLATE_NOOP("Quiltwin", "Print Pre&view"),
     QT_TRANSLATE_NOOP("Quiltwin", "Display full pages"), nullptr, kNeedsImage},
    {ActionId::PrintSetup, QT_TRANSLATE_NOOP("Quiltwin", "P&rint Setup..."),
     QT_TRANSLATE_NOOP("Quiltwin", "Change the printer and printing options"), nullptr, 0},
    {ActionId::Exit, QT_TRANSLATE_NOOP("Quiltwin", "E&xit\tCtrl+Q"),
     QT_TRANSLATE_NOOP("Quiltwin", "Quit the application; prompts to save documents"), nullptr, 0},
    {ActionId::AddFrame, QT_TRANSLATE_NOOP("Quiltwin", "&Add Frame"),
     QT_TRANSLATE_NOOP("Quiltwin", "Add Frame\nAdd Frame"), nullptr, kNeedsImage},
    {ActionId::ShowFrameList, QT_TRANSLATE_NOOP("Quiltwin", "Show Frame &List"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show Frame List\nShow Frame List"), nullptr, 0},
    {ActionId::SaveProjectAs, QT_TRANSLATE_NOOP("Quiltwin", "&Save Project As..."),
     QT_TRANSLATE_NOOP("Quiltwin", "Save Project\nSave Project"), nullptr, 0},
    {ActionId::Copy, QT_TRANSLATE_NOOP("Quiltwin", "Copy"), "", "Ctrl+C;Ctrl+Insert", 0},
    {ActionId::Paste, QT_TRANSLATE_NOOP("Quiltwin", "Paste"), "", "Ctrl+V;Shift+Insert", 0},
    {ActionId::DropLogo, QT_TRANSLATE_NOOP("Quiltwin", "Drop &Logo"),
     QT_TRANSLATE_NOOP("Quiltwin", "Drop Logo\nDrop Logo"), nullptr, kCheckable | kNeedsImage},
    {ActionId::NoLegend, QT_TRANSLATE_NOOP("Quiltwin", "&No Legend"), "", nullptr, kCheckable | kNeedsImage},
    {ActionId::DropLegend1, QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend &1"), "", nullptr, kCheckable | kNeedsImage},
    {ActionId::DropLegend2, QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend &2"), "", nullptr, kCheckable | kNeedsImage},
    {ActionId::DropLegend3, QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend &3"), "", nullptr, kCheckable | kNeedsImage},
    {ActionId::EndpointSnap, QT_TRANSLATE_NOOP("Quiltwin", "&Endpoint Snap"),
     QT_TRANSLATE_NOOP("Quiltwin", "While dragging the frame snap the endpoint on the block grid\nEndpoint Snap"),
     nullptr, kCheckable},
    {ActionId::Undo, QT_TRANSLATE_NOOP("Quiltwin", "&Undo\tCtrl+Z"),
     QT_TRANSLATE_NOOP("Quiltwin", "Undo the last action"), "Alt+Backspace", 0},
    {ActionId::BlockGrid, QT_TRANSLATE_NOOP("Quiltwin", "&Block Grid"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show or hide the block grid\nBlock Grid"), nullptr, kCheckable},
    {ActionId::NewWindow, QT_TRANSLATE_NOOP("Quiltwin", "&New Window"),
     QT_TRANSLATE_NOOP("Quiltwin", "Open another window for the active document"), nullptr, kNeedsImage},
    {ActionId::Cascade, QT_TRANSLATE_NOOP("Quiltwin", "&Cascade"),
     QT_TRANSLATE_NOOP("Quiltwin", "Arrange windows so they overlap"), nullptr, 0},
    {ActionId::Tile, QT_TRANSLATE_NOOP("Quiltwin", "&Tile"),
     QT_TRANSLATE_NOOP("Quiltwin", "Arrange windows as non-overlapping tiles"), nullptr, 0},
    {ActionId::ArrangeIcons, QT_TRANSLATE_NOOP("Quiltwin", "&Arrange Icons"),
     QT_TRANSLATE_NOOP("Quiltwin", "Arrange icons at the bottom of the window"), nullptr, kNeedsImage},
    {ActionId::About, QT_TRANSLATE_NOOP("Quiltwin", "&About Quiltwin..."),
     QT_TRANSLATE_NOOP("Quiltwin", "Display program information, version number and copyright\nAbout Quiltwin"),
     nullptr, 0},
    // No menu item: the key only.
    {ActionId::New, QT_TRANSLATE_NOOP("Quiltwin", "New\tCtrl+N"), "", nullptr, 0},
    {ActionId::Toolbar, QT_TRANSLATE_NOOP("Quiltwin", "&Toolbar"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show or hide the toolbar"), nullptr, kCheckable | kOfWidget},
    {ActionId::StatusBar, QT_TRANSLATE_NOOP("Quiltwin", "&Status Bar"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show or hide the status bar"), nullptr, kCheckable | kOfWidget},
    {ActionId::RotateRight, QT_TRANSLATE_NOOP("Quiltwin", "Rotate &Right\tCtrl+R"),
     QT_TRANSLATE_NOOP("Quiltwin", "Turn the photo a quarter clockwise, without loss"), nullptr, kNeedsImage},
    {ActionId::RotateLeft, QT_TRANSLATE_NOOP("Quiltwin", "Rotate &Left\tCtrl+Shift+R"),
     QT_TRANSLATE_NOOP("Quiltwin", "Turn the photo a quarter anticlockwise, without loss"), nullptr, kNeedsImage},
    {ActionId::Rotate180, QT_TRANSLATE_NOOP("Quiltwin", "Rotate &180"),
     QT_TRANSLATE_NOOP("Quiltwin", "Turn the photo upside down, without loss"), nullptr, kNeedsImage},
    {ActionId::FlipHorizontal, QT_TRANSLATE_NOOP("Quiltwin", "Flip &Horizontal"),
     QT_TRANSLATE_NOOP("Quiltwin", "Mirror the photo left to right, without loss"), nullptr, kNeedsImage},
    {ActionId::FlipVertical, QT_TRANSLATE_NOOP("Quiltwin", "Flip &Vertical"),
     QT_TRANSLATE_NOOP("Quiltwin", "Mirror the photo top to bottom, without loss"), nullptr, kNeedsImage},
    {ActionId::RotateUpright, QT_TRANSLATE_NOOP("Quiltwin", "Rotate &Upright"),
     QT_TRANSLATE_NOOP("Quiltwin", "Turn the photo as its camera's orientation tag asks"), nullptr, kNeedsImage},
    {ActionId::TurnFolderUpright, QT_TRANSLATE_NOOP("Quiltwin", "Turn &Folder Upright..."),
     QT_TRANSLATE_NOOP("Quiltwin",
                       "Turn every photo of this photo's folder that its camera's orientation tag says is stored turned"),
     nullptr, kNeedsImage},
    {ActionId::Redo, QT_TRANSLATE_NOOP("Quiltwin", "&Redo\tCtrl+Shift+Z"),
     QT_TRANSLATE_NOOP("Quiltwin", "Redo the last action undone"), nullptr, 0},
    {ActionId::FitToWindow, QT_TRANSLATE_NOOP("Quiltwin", "&Fit to Window\tCtrl+0"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the whole photo in its window"), nullptr, kNeedsImage},
    {ActionId::ActualSize, QT_TRANSLATE_NOOP("Quiltwin", "&Actual Size\tCtrl+1"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the photo pixel for pixel"), nullptr, kNeedsImage},
    {ActionId::ZoomIn, QT_TRANSLATE_NOOP("Quiltwin", "Zoom &In\tCtrl++"),
     QT_TRANSLATE_NOOP("Quiltwin", "Enlarge the view"), "Ctrl+=", kNeedsImage},
    {ActionId::ZoomOut, QT_TRANSLATE_NOOP("Quiltwin", "Zoom &Out\tCtrl+-"),
     QT_TRANSLATE_NOOP("Quiltwin", "Reduce the view"), nullptr, kNeedsImage},
    {ActionId::KeepFrameWhenStepping, QT_TRANSLATE_NOOP("Quiltwin", "&Keep Frame When Stepping"),
     QT_TRANSLATE_NOOP("Quiltwin",
                       "Keep the frame, on the next photo's block grid, when stepping through the folder"),
     nullptr, kCheckable},
    {ActionId::FullScreen, QT_TRANSLATE_NOOP("Quiltwin", "F&ull Screen\tF11"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the window on the whole screen; Escape leaves it"), nullptr, kCheckable},
    {ActionId::PhotoInfo, QT_TRANSLATE_NOOP("Quiltwin", "&Photo Info...\tCtrl+I"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the photo's size, date, camera and exposure"), nullptr, kNeedsImage},
    {ActionId::ThumbnailStrip, QT_TRANSLATE_NOOP("Quiltwin", "T&humbnail Strip"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the photos of the folder along the bottom of each photo's window"), nullptr,
     kCheckable},
    {ActionId::Slideshow, QT_TRANSLATE_NOOP("Quiltwin", "Sli&deshow\tF5"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the folder's photos one after the other on the whole screen; Space pauses, "
                                   "Escape ends"),
     nullptr, kNeedsImage},
    {ActionId::KeyboardShortcuts, QT_TRANSLATE_NOOP("Quiltwin", "&Keyboard Shortcuts"),
     QT_TRANSLATE_NOOP("Quiltwin", "List every key and what it does"), nullptr, 0},
    {ActionId::QuickGuide, QT_TRANSLATE_NOOP("Quiltwin", "&Quick Guide\tF1"),
     QT_TRANSLATE_NOOP("Quiltwin", "How to cut a frame, join frames and turn a photo"), nullptr, 0},
    {ActionId::Rename, QT_TRANSLATE_NOOP("Quiltwin", "Re&name...\tF2"),
     QT_TRANSLATE_NOOP("Quiltwin", "Give the photo's file another name in its folder"), nullptr, kNeedsImage},
    {ActionId::MoveToFolder, QT_TRANSLATE_NOOP("Quiltwin", "&Move to Folder..."),
     QT_TRANSLATE_NOOP("Quiltwin", "Move the photo's file into another folder and show the next photo"), nullptr,
     kNeedsImage},
    {ActionId::CopyToFolder, QT_TRANSLATE_NOOP("Quiltwin", "Cop&y to Folder..."),
     QT_TRANSLATE_NOOP("Quiltwin", "Copy the photo's file into another folder"), nullptr, kNeedsImage},
    {ActionId::MoveToTrash, QT_TRANSLATE_NOOP("Quiltwin", "Move to &Trash\tDel"),
     QT_TRANSLATE_NOOP("Quiltwin", "Move the photo's file to the desktop's trash and show the next photo"), nullptr,
     kNeedsImage},
    // Its items are the turns, made with the menu.
    {ActionId::SaveTurnedAs, QT_TRANSLATE_NOOP("Quiltwin", "Save &Turned As"),
     QT_TRANSLATE_NOOP("Quiltwin", "Turn or flip the photo into a new file, without loss; the photo stays as it is"),
     nullptr, kNeedsImage},
    {ActionId::FrameGuides, QT_TRANSLATE_NOOP("Quiltwin", "Frame &Guides"),
     QT_TRANSLATE_NOOP("Quiltwin", "Show the rule of thirds inside a frame while it is drawn or moved"), nullptr,
     kCheckable},
};
// clang-format on

static_assert(sizeof kSpecs / sizeof kSpecs[0] == kActionCount, "one entry per action");

// Holds the table of commands and hands out its entries by id. The numeric value of an ActionId is
// the index into kSpecs, so the order of the entries is part of their meaning; one compile-time
// check compares the number of entries with the enum, and another, through in_order, the place of
// each. QT_TRANSLATE_NOOP only marks the texts for translation and leaves them as they are, so
// whoever shows one translates it in the "Quiltwin" context. A new command needs an enumerator
// before Count and an entry at the same position in the table.
constexpr bool in_order() {
  // Compares each entry's id with its own index. Copy is 11 and Paste is 12: were their entries
  // swapped, index 11 would hold 12 and the result would be false. An entry put in the wrong place
  // also shifts those between its old and new positions, and the first mismatch is enough to fail.
  // The bound is kActionCount rather than the array's size, which relies on the size check above
  // having made the two equal.
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (static_cast<std::size_t>(kSpecs[i].id) != i) return false;
  // Reached only when every id equals its index, which also rules out an id listed twice or left
  // out: a duplicate would have to sit at an index that is not its own.
  return true;
}
// Evaluated while compiling, so a misplaced entry stops the build instead of giving a command
// another one's text, keys and flags. The size check cannot notice this, since two swapped entries
// leave the count as it was. One rule about order lies outside both checks: legend_action adds 0
// to 3 to NoLegend, so NoLegend and the three DropLegend ids must stay next to each other in the
// enum. NoLegend is 14, so legend 2 gives 16, DropLegend2. Moving one of them in the enum and the
// table alike would still compile.
static_assert(in_order(), "entries in the order of ActionId");

}  // namespace

// Indexes the array directly, without a search or a bounds check: Undo is 19 and gets kSpecs[19].
// The id must therefore be a real command; Count would refer past the last entry. The table is
// constant and lives as long as the program, so callers may keep the reference and the pointers in
// it. Test more_keys for null before reading it. A missing prompt is an empty string instead, and
// a prompt may lack the tool tip half, as Close's does, so code that splits it at the line break
// must cope with finding none.
const ActionSpec& action_spec(ActionId id) { return kSpecs[static_cast<std::size_t>(id)]; }

}  // namespace quiltwin
