#pragma once
// Jobs the program runs without a window, for scripts, golden tests and
// benchmarks. Each is chosen by its first option and answers an exit code.
#include <optional>

namespace zn {

// The job named on the command line, or nothing when the program should
// start normally. Needs no application object; jobs that draw make their
// own on the offscreen platform.
std::optional<int> RunHeadlessJob(int argc, char** argv);

} // namespace zn
