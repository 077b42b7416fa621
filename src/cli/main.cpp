// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/cli.h"
#include "core/files/safe_output.h"

int main(int argc, char** argv) {
  quiltwin::install_output_cleanup();  // before any thread starts
  std::vector<std::string> args(argv + 1, argv + argc);
  return quiltwin::cli::run(args, std::cout, std::cerr);
}
