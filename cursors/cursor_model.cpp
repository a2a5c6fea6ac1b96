/*
 * Computes, without touching any widget, how the active cursor moves on, the text describing it,
 * pair distances, rescaled positions and the scroll position for Goto.
 */
#include "cursors/cursor_model.h"

#include <cstdlib>
#include <limits>

#include "view/zoom.h"

namespace kvx {

std::int32_t SelectNextCursor(std::int32_t activeImageIndex, const CursorSwitches& on) {
  const std::optional<CursorId> active = CursorFromImageIndex(activeImageIndex);
  // For example, with Y active (image 18) and only X and Z on, start is 2 and Z (image 19) is
  // picked. With only Y on, the search passes Z and X and returns to Y.
  const int start = active ? (CursorNumber(*active) + 1) % 3 : 0;
  for (int probe = 0; probe < 3; ++probe) {
    const int number = (start + probe) % 3;
    if (on[static_cast<std::size_t>(number)]) return kFirstCursorImage + number;
  }
  return kNoCursorImage;
}

std::string ActiveCursorDescription(std::int32_t activeImageIndex) {
  constexpr std::string_view kLetters[] = {"X", "Y", "Z"};
  const std::optional<CursorId> active = CursorFromImageIndex(activeImageIndex);
  return "Active cursor: " + std::string(active ? kLetters[CursorNumber(*active)] : "none");
}

std::int32_t PairDistance(std::int32_t a, std::int32_t b) {
  // The subtraction is done in 64 bits, because a = INT32_MAX and b = -1 would overflow in 32
  // bits.
  const std::int64_t d = std::llabs(std::int64_t{a} - b);
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(d > kMax ? kMax : d);
}

std::int32_t RescaleCursorPosition(std::int32_t position, float ratio) {
  if (position == kCursorNotPlaced) return position;
  return RescaleX(position, ratio);
}

std::optional<std::int32_t> GotoScrollPosition(std::int32_t position, std::int32_t outerWidth) {
  // This also covers kCursorNotPlaced, which is -1.
  if (position < 0) return std::nullopt;
  const std::int32_t half = outerWidth / 2;
  // For example, position 300 in a box 400 wide gives 100. Position 150 gives 0, because the view
  // cannot scroll further left.
  return position >= half ? position - half : 0;
}

}  // namespace kvx
