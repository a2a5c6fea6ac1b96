#include "view/wheel_zoom.h"

#include <algorithm>
#include <limits>

namespace kvx {

std::int32_t WheelNotches::Add(std::int32_t angle) {
  // Held within one notch of a full range, so that no turn can overflow it.
  const std::int64_t gathered = std::int64_t{rest_} + angle;
  const std::int64_t notches = gathered / kWheelNotch;  // toward zero: a part of a notch waits
  rest_ = static_cast<std::int32_t>(gathered - notches * kWheelNotch);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      notches, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t AnchoredViewLeft(std::int32_t pointerX, std::int32_t pointerInView,
                              std::int32_t fromZoom, std::int32_t toZoom) {
  // The zooms are powers of two, so pointerX * toZoom / fromZoom is exact when zooming in and
  // rounds down within the same sample when zooming out.
  const std::int64_t x = std::int64_t{pointerX} * toZoom / fromZoom;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(x - pointerInView, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace kvx
