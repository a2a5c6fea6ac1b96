#pragma once
// The column left of the diagram: the channel labels, level with the traces, and in the window
// also the channel trigger buttons. Shared by the window and the picture the command-line tool
// draws of a diagram.
#include <cstdint>
#include <string>

#include "view/color.h"

namespace kvx {

inline constexpr std::int32_t kLabelColumnWidth = 80;
inline constexpr std::int32_t kChannelLabelLeft = 5;  // the labels' tops are RowTop(k)
inline constexpr const char* kChannelLabelFont = "Times New Roman";
inline constexpr int kChannelLabelPoints = 12;
inline constexpr TColor kChannelLabelColor = clPurple;

// "Ch. 1" for channel index 0 up to "Ch. 8".
inline std::string ChannelLabelText(int k) { return "Ch. " + std::to_string(k + 1); }

}  // namespace kvx
