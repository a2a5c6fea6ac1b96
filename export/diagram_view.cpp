/*
 * Width of a picture's diagram: Width when set, otherwise the range clipped at the last sample
 * times Zoom; 100 samples, 90..100, zoom 2 give 9 * 2 = 18.
 */
#include "export/diagram_view.h"

#include <algorithm>

namespace kvx {

std::int64_t DiagramPictureWidth(std::size_t sampleCount, const DiagramView& view) {
  if (view.Width > 0) return view.Width;
  const auto diagramEnd = static_cast<std::int64_t>(sampleCount - 1);
  const auto left = static_cast<std::int64_t>(view.From);
  const std::int64_t right = std::min(static_cast<std::int64_t>(view.To), diagramEnd);
  return std::max<std::int64_t>(right - left, 0) * view.Zoom;
}

}  // namespace kvx
