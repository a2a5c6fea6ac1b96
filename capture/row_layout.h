#pragma once
// Vertical layout of the eight channel rows, fixed once from the screen height at start-up.
#include <cstdint>

namespace kvx {

// The paint box is as high as the screen less the window's tool bar, menu, status bar and
// frames.
constexpr std::int32_t PaintBoxHeight(std::int32_t screenHeight) { return screenHeight - 105; }

struct RowLayout {
  std::int32_t RowPitch = 0;        // distance between channel rows
  std::int32_t TraceAmplitude = 0;  // height of a trace from high to low level

  static constexpr RowLayout FromScreenHeight(std::int32_t screenHeight) {
    return RowLayout{screenHeight * 57 / 600, screenHeight * 45 / 600};
  }

  // The (k + 0.5) factors are exact halves, so every formula is evaluated in integers over a
  // common denominator; all values are positive, so integer division truncates as required.

  // y of the high level of channel index k; the low level lies TraceAmplitude below it.
  constexpr std::int32_t HighY(int k) const { return (2 * k + 1) * RowPitch / 2; }
  constexpr std::int32_t LowY(int k) const { return HighY(k) + TraceAmplitude; }

  // Top of the label and trigger button of channel index k: the 22-pixel button is centred on
  // the trace.
  constexpr std::int32_t RowTop(int k) const {
    return ((2 * k + 1) * RowPitch + 2 * ((TraceAmplitude - 22) / 2)) / 2;
  }

  // y of separator i (0..8): above channel 1, between the rows, below channel 8.
  constexpr std::int32_t SeparatorY(int i) const {
    return ((4 * i + 2) * RowPitch - 3 * (RowPitch - TraceAmplitude)) / 4;
  }
};

}  // namespace kvx
