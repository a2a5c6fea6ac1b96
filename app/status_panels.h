#pragma once
// Texts of the status panels that more than one part of the window writes.
#include <QString>
#include <cstdint>

namespace kvx {

// Panels 2, 3 and 4 while their cursor is not placed.
inline QString CursorNoneText(int cursor) {
  static constexpr const char* kTexts[3] = {"X:none", "Y:none", "Z:none"};
  return QLatin1String(kTexts[cursor]);
}

// Panel 0: three blanks, then the zoom in percent ("   100%" at one pixel per sample).
inline QString ZoomPanelText(std::int32_t zoomFactor) {
  return QStringLiteral("   %1%").arg(100 * zoomFactor);
}

}  // namespace kvx
