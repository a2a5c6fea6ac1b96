#pragma once
// What the additions beyond the window's own controls (the overview, measurements under the
// pointer, protocol decoding) may see of the main window, and the one thing they may ask of it:
// to bring a place of the diagram into the middle of the view. They hear of changes through the
// window's signals (CaptureInstalled, ZoomApplied, ViewScrolled, CursorsMoved, ColorsChanged),
// which Window() gives to connect to.
#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/row_layout.h"
#include "capture/samples.h"
#include "cursors/cursor_model.h"
#include "settings/capture_settings.h"
#include "view/color.h"

namespace kvx {

class TSDIAppForm;

// The capture on screen: its samples and the settings it was taken with, as they were when it
// was installed. A capture file without samples leaves the capture before it on screen, and
// here. While an acquisition runs the window's sample buffer already fills with the
// next capture and its active settings are the new ones, but the diagram still shows this one.
struct ShownCapture {
  std::shared_ptr<const SampleBuffer> Samples = std::make_shared<const SampleBuffer>();
  CaptureSettings Settings;
};

// A placed cursor as the diagram shows it.
struct CursorMark {
  CursorId Id;
  std::int32_t X;  // paint-box x
  TColor Color;    // the colour it shows in over the background
};

class FormView : public QObject {
  Q_OBJECT
 public:
  explicit FormView(TSDIAppForm& form);

  TSDIAppForm& Window() const { return form_; }

  // The capture on screen; shared, so that work off the user-interface thread may keep it.
  const ShownCapture& Capture() const { return capture_; }

  // Pixels per sample: 1, 2, 4 or 8. Sample n covers paint-box x from n * zoom to
  // (n + 1) * zoom.
  std::int32_t Zoom() const;
  // The width of the whole diagram in paint-box pixels.
  std::int32_t DiagramWidth() const;
  // The part of the diagram the window shows, in paint-box pixels: [left, left + width) and
  // [top, top + height).
  std::int32_t ViewLeft() const;
  std::int32_t ViewWidth() const;
  std::int32_t ViewTop() const;
  std::int32_t ViewHeight() const;
  RowLayout Layout() const;

  TColor Background() const;
  TColor Lines() const;
  // The switched-on cursors that are placed, X, Y, Z in that order.
  std::vector<CursorMark> PlacedCursors() const;

  // Scrolls the diagram so that paint-box x stands in the middle of the view, as the Goto
  // buttons do for a cursor; nothing for a negative x. Moves no cursor.
  void CentreOn(std::int32_t x) const;

 signals:
  // The capture on screen changed (after the window's CaptureInstalled).
  void CaptureChanged();

 private:
  TSDIAppForm& form_;
  ShownCapture capture_;
};

}  // namespace kvx
