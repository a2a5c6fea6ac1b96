#pragma once
// Figures that only a fresh process gives (the peak memory of a program, its start-up): Linux
// counts in a process's peak the memory of what it was before it became the program, so the
// measure is taken by a fresh copy of the benchmark program itself, started with `arguments`,
// which prints one number.
#include <string>
#include <vector>

namespace kvx::bench {

// The number the fresh copy prints; -1 when it failed.
long NumberFromFreshCopy(std::vector<std::string> arguments);

}  // namespace kvx::bench
