// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/document_commands.h"

namespace quiltwin {

// Builds the groups in declaration order; folder's callback reaches turns, which is built after
// it, so it must not run during construction.
DocumentCommands::DocumentCommands(AppContext& app, WindowContext& window)
    : files({app, window}),
      photos({app, window}, files),
      project({app, window}),
      folder({app, window}, [this](CDibDoc* doc) { turns.queue(doc, Rotation::Auto, false, false); }),
      turns({app, window}, files, folder) {}

}  // namespace quiltwin
