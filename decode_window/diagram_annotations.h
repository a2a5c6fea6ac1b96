#pragma once
// The decoded annotations of the decoders the user ticked, drawn on the diagram: each drawn
// row as labelled boxes in the middle of its channel's trace band, between the high and the
// low level, several rows of one channel in stripes that share the band; every row as high as
// those of the band that holds the most, in the same font. One colour per
// class, readable on the diagram's background; warnings and errors in a warning colour. Draws
// nothing, and sets no painter, while nothing is ticked.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/form_view.h"
#include "decode/annotation_layout.h"
#include "decode/annotation_store.h"
#include "decode/drawn_rows.h"
#include "view/color.h"
#include "view/diagram_geometry.h"

namespace kvx {
class Canvas;
}  // namespace kvx

namespace kvx::decode {

class DecodeSession;
class LatestWork;

class DiagramAnnotations : public QObject {
  Q_OBJECT
 public:
  explicit DiagramAnnotations(DecodeSession& session);

  // The annotation (an index into the results) whose box or mark is at a paint-box point.
  std::optional<std::size_t> AnnotationAt(QPoint point) const;
  // The tool tip of the annotation at a paint-box point: decoder, class, its texts, start time
  // and duration.
  std::optional<FormView::DiagramTip> TipAt(QPoint point) const;
  // The search matches to mark in the overview (indexes into the results).
  void SetMatches(std::vector<std::uint32_t> matches);
  // Marks one annotation as chosen: its box gets a frame. nullopt: none.
  void Highlight(std::optional<std::size_t> annotation);

  // The drawn rows as they are, for the overview and tests.
  const std::vector<DrawnRow>& Rows() const { return drawing_.Rows; }
  // The paint-box rectangle of stripe `row` of Rows(), between the levels of its channel.
  Rect Band(std::size_t row) const;

 signals:
  // A left press on the diagram over an annotation's box or mark; the diagram's own handlers
  // go on as always.
  void Pressed(std::size_t annotation);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the diagram draws of the results: the drawn rows, the annotations of each in start
  // order, the stripes of the bands, and where they have annotations, for the overview.
  struct Drawing {
    std::shared_ptr<const AnnotationStore> Store;
    std::vector<DrawnRow> Rows;
    std::vector<LayoutRow> Layout;     // one per drawn row
    std::vector<int> Stripe, Stripes;  // per drawn row: its stripe and the channel's count
    int MostStripes = 1;               // the most any channel has
    std::vector<DecodedMark> Marks;
  };
  // Laid out off the window's thread for a large result.
  static Drawing LayOut(std::shared_ptr<const AnnotationStore> store, std::vector<DrawnRow> rows,
                        std::uint64_t samples);
  void Rebuild();
  void Show(Drawing drawing);
  void PublishMarks();
  void Paint(Canvas& canvas) const;
  TColor ClassColor(std::size_t annotation) const;

  DecodeSession& session_;
  FormView& view_;
  // The diagram whose presses are heard, known from the start: the filter also sees events
  // while the main window is being taken apart, when the view must no longer be asked.
  QPointer<QWidget> diagram_;
  LatestWork* layOut_;
  Drawing drawing_;
  std::optional<std::size_t> highlight_;
  std::vector<std::uint32_t> matches_;
};

// The fill of a class's boxes on a background: a colour per class id, light on a light
// background and dark on a dark one; warnings and errors in the warning colour.
TColor AnnotationColor(std::string_view classId, TColor background);
inline constexpr TColor kWarningColor = 0x0060E0;  // orange-red

}  // namespace kvx::decode
