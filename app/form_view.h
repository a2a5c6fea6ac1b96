#pragma once
// What the additions beyond the window's own controls (the overview, measurements under the
// pointer, protocol decoding) may see of the main window and ask of it: the capture, the zoom
// and the visible part of the diagram, the cursors and colours; the widget their windows belong
// to, the diagram as a source of mouse events and a place to draw decoded annotations, and the
// user-interface services; and the window's changes as its own signals. The window never hands
// itself out: the main window makes a FormWindowView (app/form_window_view.h), a test makes a
// view of its own.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture/row_layout.h"
#include "capture/samples.h"
#include "cursors/cursor_model.h"
#include "settings/capture_settings.h"
#include "view/color.h"

class QWidget;

namespace kvx {

class Canvas;
class UiServices;

// The capture on screen: its samples and the settings it was taken with, as they were when it
// was installed. A capture file without samples leaves the capture before it on screen, and
// here. While an acquisition runs the window's sample buffer already fills with the
// next capture and its active settings are the new ones, but the diagram still shows this one.
struct ShownCapture {
  std::shared_ptr<const SampleBuffer> Samples = std::make_shared<const SampleBuffer>();
  CaptureSettings Settings;
  // The file it was read from or saved as, or the name the window gives a capture not yet
  // saved.
  QString FileName;
};

// A placed cursor as the diagram shows it.
struct CursorMark {
  CursorId Id;
  std::int32_t X;  // paint-box x
  TColor Color;    // the colour it shows in over the background
};

// Where decoded annotations lie, for the overview: a stretch of samples [Start, End) on a
// channel's row that holds annotations of a shown decoder, or (Match) a search match.
struct DecodedMark {
  int Channel = 0;
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
  bool Match = false;
  friend bool operator==(const DecodedMark&, const DecodedMark&) = default;
};

class FormView : public QObject {
  Q_OBJECT
 public:
  // Draws on the diagram, clipped to the area being painted, in paint-box coordinates. It must
  // leave the canvas's pen as it found it.
  using DiagramPainter = std::function<void(Canvas&)>;

  using QObject::QObject;

  // The capture on screen; shared, so that work off the user-interface thread may keep it.
  virtual const ShownCapture& Capture() const = 0;

  // Pixels per sample: 1, 2, 4 or 8. Sample n covers paint-box x from n * zoom to
  // (n + 1) * zoom.
  virtual std::int32_t Zoom() const = 0;
  // The width of the whole diagram in paint-box pixels.
  virtual std::int32_t DiagramWidth() const = 0;
  // The part of the diagram the window shows, in paint-box pixels: [left, left + width) and
  // [top, top + height).
  virtual std::int32_t ViewLeft() const = 0;
  virtual std::int32_t ViewWidth() const = 0;
  virtual std::int32_t ViewTop() const = 0;
  virtual std::int32_t ViewHeight() const = 0;
  virtual RowLayout Layout() const = 0;

  virtual TColor Background() const = 0;
  virtual TColor Lines() const = 0;
  // The switched-on cursors that are placed, X, Y, Z in that order.
  virtual std::vector<CursorMark> PlacedCursors() const = 0;

  // Scrolls the diagram so that paint-box x stands in the middle of the view, as the Goto
  // buttons do for a cursor; nothing for a negative x. Moves no cursor.
  virtual void CentreOn(std::int32_t x) const = 0;

  // The widget the additions' windows belong to, so that they close with the main window and a
  // window manager keeps them with it.
  virtual QWidget& WindowParent() const = 0;
  // Makes `window`, a child of WindowParent, a window of its own that a window manager keeps
  // with the main window (transient for it, as X11 keeps only dialogs), titled after the
  // capture it shows ("Overview - run1.kvx") now and whenever the capture or its name changes.
  // Called before the window is first shown.
  void AttachWindow(QWidget& window, const QString& title);
  // The diagram's widget, in paint-box coordinates: to watch for the pointer and to place tool
  // tips. Its own handlers stay as they are.
  virtual QWidget& Diagram() const = 0;
  virtual UiServices& Ui() const = 0;

  // The one drawing an addition may do on the diagram, after the traces and separators and
  // before the cursors, so that the cursors stay on top. With no painter set, or while it
  // draws nothing, every pixel is as before. Setting or clearing it repaints the diagram.
  void SetDiagramPainter(DiagramPainter painter);
  bool HasDiagramPainter() const { return static_cast<bool>(painter_); }
  // Called by the diagram's paint.
  void PaintOnDiagram(Canvas& canvas) const;
  // Paints the diagram again, e.g. when what the painter draws changed.
  virtual void RepaintDiagram() const = 0;

  // What a tool tip over the diagram says where an addition draws something of its own: the
  // text and the paint-box area it stays for while the pointer does. The measurements under the
  // pointer give way to it there.
  struct DiagramTip {
    QString Text;
    QRect Area;
  };
  using DiagramTipSource = std::function<std::optional<DiagramTip>(QPoint)>;
  void SetDiagramTip(DiagramTipSource source) { tip_ = std::move(source); }
  std::optional<DiagramTip> DiagramTipAt(QPoint point) const {
    return tip_ ? tip_(point) : std::nullopt;
  }

  // Where the shown decoders have annotations, and the search matches; empty when nothing is
  // shown. Set by the decoding, read by the overview.
  void SetDecodedMarks(std::vector<DecodedMark> marks) {
    if (marks == marks_) return;
    marks_ = std::move(marks);
    emit DecodedMarksChanged();
  }
  const std::vector<DecodedMark>& DecodedMarks() const { return marks_; }

 signals:
  void DecodedMarksChanged();
  // The capture on screen changed (after the window's CaptureInstalled, and only when the new
  // capture has samples).
  void CaptureChanged();
  // The capture on screen was saved under another name.
  void CaptureRenamed();
  // The window's own changes, relayed as they happen.
  void CaptureInstalled();
  void ZoomApplied();
  void ViewScrolled();  // scrolled, or the visible part of the diagram changed size
  void CursorsMoved();  // a cursor was placed, dragged or cleared
  void ColorsChanged();

 private:
  DiagramPainter painter_;
  DiagramTipSource tip_;
  std::vector<DecodedMark> marks_;
};

}  // namespace kvx
