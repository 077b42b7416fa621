// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input and output as the files a single operation reads and
// writes ("-"): the input copied once into a new file of the run's own, the
// output written to one and copied out only once it is complete, so that
// a failure writes nothing to standard output.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "core/files/safe_output.h"

namespace quiltwin::cli {

class StandardStreams {
 public:
  StandardStreams() = default;
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // The file that holds standard input, read the first time; empty, with
  // why, when it cannot be had.
  std::string input(std::string* why);
  // The file the operation writes for standard output; empty, with why,
  // when no folder for it can be made.
  std::string output(std::string* why);
  // Whether the operation wrote standard output's file.
  [[nodiscard]] bool wrote() const;
  // That file, complete, to out; false, with why, when it cannot be.
  [[nodiscard]] bool deliver(std::ostream& out, std::string* why);
  // text with these files' names said as "standard input" and "standard
  // output".
  std::string named(std::string text) const;

 private:
  [[nodiscard]] bool make_folder(std::string* why);

  std::string folder_;
  std::optional<OutputFile> input_;  // never committed: gone with this
  std::string output_;
};

}  // namespace quiltwin::cli
