#pragma once
// The timing diagram of a capture as a picture, drawn as the window draws it: the label column
// with "Ch. 1".."Ch. 8" at the rows' heights, then the diagram on the cream background with the
// traces in black and the dotted separators, by the same trace building, zoom and painting code,
// for the screen height the window's layout would be computed from. Needs a QGuiApplication (for
// the label text).
#include <QImage>

#include <span>

#include "capture/samples.h"
#include "export/diagram_view.h"

namespace kvx {

// The picture: the label column, then DiagramPictureWidth pixels of diagram, as high as the
// window's paint box for that screen (screen height - 105). Fitted into Width pixels, each
// column shows the samples that fall into it together with the one before them (so that an edge
// shows where it happens): a channel that is at one level in all of them draws that level's
// pixel, one that has both draws a bar from the high to the low level. Its resolution is 96 dots
// per inch, at which the label font has its size in the window. A null image when the memory for it
// could not be had. The samples must not be empty, the view within them, the width at most
// kMaxDiagramPictureWidth.
QImage RenderDiagramPicture(std::span<const Sample> samples, const DiagramView& view);

}  // namespace kvx
