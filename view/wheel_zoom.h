#pragma once
// The arithmetic of zooming with the wheel: gathering a wheel's turns into whole notches, and
// the view position that keeps the place under the pointer where it is when the zoom changes.
#include <cstdint>

namespace kvx {

// One notch of an ordinary mouse wheel, in the units wheels report their turn in. Wheels with
// a finer resolution and touchpads report fractions of it.
inline constexpr std::int32_t kWheelNotch = 120;

class WheelNotches {
 public:
  // Adds a turn (positive = away from the user) and returns the whole notches gathered so far,
  // keeping the rest for the next turn. A turn back the other way first uses up the rest.
  std::int32_t Add(std::int32_t angle);
  void Clear() { rest_ = 0; }

 private:
  std::int32_t rest_ = 0;
};

// The left edge of the view after a zoom change from `fromZoom` to `toZoom` pixels per sample
// (both powers of two), such that the place that was at paint-box x `pointerX`, seen
// `pointerInView` pixels from the view's left edge, is seen there again: in the same sample,
// and at the same point within it as far as the new zoom can tell. May lie outside the scroll
// range, which then holds the view at its end.
std::int32_t AnchoredViewLeft(std::int32_t pointerX, std::int32_t pointerInView,
                              std::int32_t fromZoom, std::int32_t toZoom);

}  // namespace kvx
