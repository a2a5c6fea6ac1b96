#pragma once
// What part of a capture a picture of its timing diagram shows, and how wide that is; the picture
// itself is drawn by RenderDiagramPicture (diagram_picture.h).
#include <cstddef>
#include <cstdint>

namespace kvx {

inline constexpr std::int32_t kMinPictureScreenHeight = 600;  // the window's own minimum
inline constexpr std::int32_t kMaxPictureScreenHeight = 2160;
// The diagram part of a picture at most: the whole of the device's largest capture at 100 %.
inline constexpr std::int64_t kMaxDiagramPictureWidth = 32767;

struct DiagramView {
  std::size_t From = 0;   // first sample shown
  std::size_t To = 0;     // one past the last
  std::int32_t Zoom = 1;  // pixels per sample: 1, 2, 4 or 8
  std::int32_t ScreenHeight = 768;
  // When not 0, samples From..To-1 are fitted into this many pixels instead, whatever Zoom says
  // (see RenderDiagramPicture).
  std::int32_t Width = 0;
};

// The width of the diagram part: Width when it is set; otherwise samples From..To-1 at Zoom
// pixels each, where the capture's last sample adds no width (it shows only through its edge),
// as in the window. From < To <= sampleCount.
std::int64_t DiagramPictureWidth(std::size_t sampleCount, const DiagramView& view);

}  // namespace kvx
