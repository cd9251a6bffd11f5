#pragma once

#include <optional>

namespace kalupa {

// The program's options. None of them changes what the gauge does: --help
// and --version answer on standard output, and anything else is refused with
// the usage on standard error. The exit status when the program ends here,
// without a display; nothing when the gauge is to run (no arguments).
std::optional<int> AnswerCommandLine(int argc, char** argv);

}  // namespace kalupa
