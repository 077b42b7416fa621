// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/cli.h"
#include "core/files/safe_output.h"
#include "core/vocabulary/memory_policy.h"

// Hands the arguments after the program's name to the tool, whose return value becomes the exit
// status of the process.
int main(int argc, char** argv) {
  // Both before any thread starts.
  quiltwin::install_output_cleanup();
  quiltwin::return_memory_promptly();
  std::vector<std::string> args(argv + 1, argv + argc);
  return quiltwin::cli::run(args, std::cout, std::cerr);
}
