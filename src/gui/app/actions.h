// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands in one table: each command's id, its text
// (its accelerator after a tab), its prompt ("status text\ntool tip"), any
// further keys and whether it needs a photo's window. The window makes its
// actions from it; the texts are translated where they are shown.
#pragma once

#include <cstddef>

namespace quiltwin {

// Named apart from the menu texts, which the settings may relabel.
enum class ActionId {
  Open,
  Close,
  SaveFrameAs,
  Preferences,
  Print,
  PrintPreview,
  PrintSetup,
  Exit,
  AddFrame,
  ShowFrameList,
  SaveProjectAs,
  Copy,
  Paste,
  DropLogo,
  NoLegend,
  DropLegend1,
  DropLegend2,
  DropLegend3,
  EndpointSnap,
  Undo,
  BlockGrid,
  NewWindow,
  Cascade,
  Tile,
  ArrangeIcons,
  About,
  New,
  Toolbar,
  StatusBar,
  RotateRight,
  RotateLeft,
  Rotate180,
  FlipHorizontal,
  FlipVertical,
  RotateUpright,
  TurnFolderUpright,
  Redo,
  FitToWindow,
  ActualSize,
  ZoomIn,
  ZoomOut,
  KeepFrameWhenStepping,
  FullScreen,
  PhotoInfo,
  ThumbnailStrip,
  Slideshow,
  KeyboardShortcuts,
  QuickGuide,
  Rename,
  MoveToFolder,
  CopyToFolder,
  MoveToTrash,
  SaveTurnedAs,
  FrameGuides,
  Count
};

enum ActionFlag : unsigned {
  kCheckable = 1,
  kNeedsImage = 2,  // does nothing without a photo's window: disabled then
  kOfWidget = 4,    // the tool bar's and status bar's own show-or-hide actions
};

struct ActionSpec {
  ActionId id;
  const char* text;       // in the "Quiltwin" translation context
  const char* prompt;     // likewise; may be empty
  const char* more_keys;  // further shortcuts, ';' between them; may be null
  unsigned flags;
};

// One entry per id, in the order of ActionId.
const ActionSpec& action_spec(ActionId id);
constexpr std::size_t kActionCount = static_cast<std::size_t>(ActionId::Count);

// The legend actions in order: none, 1, 2, 3.
inline ActionId legend_action(int legend) {
  return static_cast<ActionId>(static_cast<int>(ActionId::NoLegend) + legend);
}

}  // namespace quiltwin
