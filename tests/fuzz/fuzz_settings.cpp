// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/settings_file.h"
#include "fuzz_support.h"

using namespace quiltwin;

// Feeds the input through a real settings file into fresh options and traps if a checked field
// ends up out of range, however malformed the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch("quiltwin.inf");
  fuzz::put(path, data, size);
  AppOptions o;
  o.settings_path = path;
  read_settings_file(o);
  // What was read must stay within the fields' rules.
  if (o.coding_method < 0 || o.coding_method > 2 || o.copy_option < 0 || o.copy_option > 2) __builtin_trap();
  // Legend 3 is valid here, and a text may fill its capacity exactly.
  if (o.drop_legend < 0 || o.drop_legend > 3 || o.logo_text.size() > kShortTextCapacity ||
      o.logo_info.size() > kLongTextCapacity)
    __builtin_trap();
  return 0;
}
