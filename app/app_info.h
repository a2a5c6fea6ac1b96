#pragma once

namespace kvx {

inline constexpr const char* kProductName = "Korvex";
inline constexpr const char* kVersion = "1.0.21";
inline constexpr const char* kApplicationTitle = "Korvex v1.0.21";
inline constexpr const char* kCliProgramName = "korvex-cli";
// The window program's name, and the organisation Qt files its settings under:
// $XDG_CONFIG_HOME/korvex/korvex.conf.
inline constexpr const char* kProgramName = "korvex";
inline constexpr const char* kOrganizationName = "korvex";

}  // namespace kvx
