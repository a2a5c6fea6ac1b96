#pragma once
// The timing diagram of a capture as a picture, drawn as the window draws it: the label column
// with "Ch. 1".."Ch. 8" at the rows' heights, then the diagram on the cream background with the
// traces in black and the dotted separators, by the same trace building, zoom and painting code,
// for the screen height the window's layout would be computed from. Needs a QGuiApplication (for
// the label text).
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <span>

#include "capture/samples.h"

namespace kvx::cli {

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

// The picture: the label column, then DiagramPictureWidth pixels of diagram, as high as the
// window's paint box for that screen (screen height - 105). Fitted into Width pixels, each
// column shows the samples that fall into it together with the one before them (so that an edge
// shows where it happens): a channel that is at one level in all of them draws that level's
// pixel, one that has both draws a bar from the high to the low level. Its resolution is 96 dots
// per inch, at which the label font has its size in the window. A null image when the memory for it
// could not be had. The samples must not be empty, the view within them, the width at most
// kMaxDiagramPictureWidth.
QImage RenderDiagramPicture(std::span<const Sample> samples, const DiagramView& view);

}  // namespace kvx::cli
