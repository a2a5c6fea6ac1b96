#pragma once

namespace kvx {

inline constexpr const char* kProductName = "Korvex";
inline constexpr const char* kVersion = "1.0.21";
inline constexpr const char* kApplicationTitle = "Korvex v1.0.21";
inline constexpr const char* kCliProgramName = "korvex-cli";

}  // namespace kvx
