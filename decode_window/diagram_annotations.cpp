/*
 * Draws a decode session's annotations on the form view's diagram and answers presses and tool
 * tips over them. Rebuild runs when the session's results or shown decoders change: it gathers the
 * drawn rows of each shown decoder and passes them with the results to LatestWork. There, LayOut
 * sorts the annotations into per-row layouts, assigns each row a stripe within its channel and
 * gathers overview marks. Show stores that drawing, installs or removes the diagram painter and
 * tip, and publishes the marks. Paint, AnnotationAt and TipAt read drawing_ and recompute bands
 * from the view's current layout, so zoom and resizes need no rebuild.
 */
#include "decode_window/diagram_annotations.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <map>

#include "cursors/readouts.h"
#include "decode_window/decode_session.h"
#include "decode_window/latest_work.h"
#include "platform/canvas.h"

namespace kvx::decode {

namespace {

// A weighted brightness on the 0..255 scale of the components; a value of 128 or more counts as
// light wherever it is compared.
int Luma(TColor c) { return (299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c)) / 1000; }

// Red goes in the low byte, green in the next byte and blue in the third.
TColor Rgb(int r, int g, int b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the levels of the trace visible above and below the boxes.
std::int32_t Margin(std::int32_t amplitude) { return std::max(2, amplitude / 5); }

// Marks and bars stand out from the boxes: darker.
TColor Crowded(TColor fill) {
  // Each component is scaled to three fifths, for example 200 becomes 120.
  return Rgb(RedOf(fill) * 3 / 5, GreenOf(fill) * 3 / 5, BlueOf(fill) * 3 / 5);
}

QFont BoxFont(std::int32_t stripeHeight) {
  QFont font = QApplication::font();
  // The font is four pixels smaller than the stripe, kept between 6 and 12: a 20-pixel stripe gets
  // 12 and a 9-pixel stripe gets 6.
  font.setPixelSize(std::clamp(stripeHeight - 4, 6, 12));
  return font;
}

}  // namespace

// A class id matches "warn" or "error" anywhere in it, so "parity-error" also gets the warning
// colour.
TColor AnnotationColor(std::string_view classId, TColor background) {
  if (classId.find("warn") != std::string_view::npos ||
      classId.find("error") != std::string_view::npos)
    return kWarningColor;
  // A hue per class id, the same in every run.
  std::uint32_t hash = 2166136261u;
  // A 32-bit FNV-1a hash over the id's bytes; taking it modulo 360 gives the hue.
  for (const char c : classId) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  const QColor colour =
      QColor::fromHsv(static_cast<int>(hash % 360), Luma(background) >= 128 ? 90 : 170,
                      Luma(background) >= 128 ? 245 : 150);
  return Rgb(colour.red(), colour.green(), colour.blue());
}

// Parented to the session, so it is destroyed with it. Nothing is drawn until one of the two
// session signals first calls Rebuild.
DiagramAnnotations::DiagramAnnotations(DecodeSession& session)
    : QObject(&session),
      session_(session),
      view_(session.View()),
      diagram_(&view_.Diagram()),
      layOut_(new LatestWork(this)) {
  connect(&session_, &DecodeSession::ResultsChanged, this, &DiagramAnnotations::Rebuild);
  connect(&session_, &DecodeSession::ShownChanged, this, &DiagramAnnotations::Rebuild);
  diagram_->installEventFilter(this);
}

bool DiagramAnnotations::eventFilter(QObject* watched, QEvent* event) {
  if (watched == diagram_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    // Only a left press is looked up, and against the drawing currently shown.
    if (press->button() == Qt::LeftButton)
      if (const std::optional<std::size_t> i = AnnotationAt(press->position().toPoint()))
        emit Pressed(*i);
  }
  return false;
}

namespace {

// Neighbours closer than this many samples make one stretch of the overview's marks: a few
// thousand at most on a row, however many annotations there are.
std::uint64_t StretchGap(std::uint64_t samples) {
  // For 1,000,000 samples the gap is 488, so neighbours fewer than 488 samples apart make one
  // mark; under 2048 samples the gap is 1.
  return std::max<std::uint64_t>(1, samples / 2048);
}

// Adds a mark to the marks of one row or channel, in start order, joining the last one it
// nearly meets.
void AddMark(std::vector<DecodedMark>& marks, DecodedMark mark, std::uint64_t gap) {
  // A zero-length annotation is widened to one sample so its mark has width. Joining works like
  // this: with a last mark of 100..150 and a gap of 10, a new mark 158..170 extends it to
  // 100..170.
  mark.End = std::max(mark.End, mark.Start + 1);
  if (!marks.empty() && mark.Start <= marks.back().End + gap) {
    marks.back().End = std::max(marks.back().End, mark.End);
    return;
  }
  marks.push_back(mark);
}

}  // namespace

// Static and given everything it needs by value, so it can run on LatestWork's thread without
// touching the session or the view.
DiagramAnnotations::Drawing DiagramAnnotations::LayOut(std::shared_ptr<const AnnotationStore> store,
                                                       std::vector<DrawnRow> rows,
                                                       std::uint64_t samples) {
  Drawing drawing;
  // Without results no rows are kept; Show then sees empty Rows and removes the painter.
  if (store == nullptr || store->Empty()) rows.clear();
  // Each annotation to the drawn row of its decoder and row, in start order.
  std::map<std::pair<std::string_view, int>, std::size_t> byRow;
  // The keys view the rows' decoder strings. If two rows share a key, the later row wins.
  // Annotations whose decoder and row are not drawn are skipped.
  for (std::size_t r = 0; r < rows.size(); ++r) byRow[{rows[r].Decoder, rows[r].Row}] = r;
  drawing.Layout.resize(rows.size());
  if (!rows.empty())
    for (std::size_t i = 0; i < store->Size(); ++i) {
      const auto row = byRow.find({store->Decoder(i), store->Row(i)});
      if (row != byRow.end())
        drawing.Layout[row->second].Add(
            {store->Start(i), store->End(i), static_cast<std::uint32_t>(i)});
    }
  // Rows that share a channel share its band; every row is as high as those of the band that
  // holds the most.
  drawing.Stripe.assign(rows.size(), 0);
  drawing.Stripes.assign(rows.size(), 1);
  std::map<int, int> perChannel;
  // Rows on channels 0, 0, 1 give Stripe 0, 1, 0, Stripes 2, 2, 1 and MostStripes 2.
  for (std::size_t r = 0; r < rows.size(); ++r) drawing.Stripe[r] = perChannel[rows[r].Channel]++;
  for (std::size_t r = 0; r < rows.size(); ++r) drawing.Stripes[r] = perChannel[rows[r].Channel];
  for (const auto& [channel, count] : perChannel)
    drawing.MostStripes = std::max(drawing.MostStripes, count);
  const std::uint64_t gap = StretchGap(samples);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<LayoutItem> items;
    // ranges::merge needs both lists sorted by Start; the merged order lets AddMark join only with
    // the last mark.
    std::ranges::merge(drawing.Layout[r].Items, drawing.Layout[r].Points, std::back_inserter(items),
                       {}, &LayoutItem::Start, &LayoutItem::Start);
    std::vector<DecodedMark> marks;
    for (const LayoutItem& item : items)
      AddMark(marks, {rows[r].Channel, item.Start, item.End, false}, gap);
    drawing.Marks.insert(drawing.Marks.end(), marks.begin(), marks.end());
  }
  drawing.Rows = std::move(rows);
  drawing.Store = std::move(store);
  return drawing;
}

void DiagramAnnotations::Rebuild() {
  std::shared_ptr<const AnnotationStore> store = session_.Results();
  std::vector<DrawnRow> rows;
  const std::vector<DecoderEntry>& ran = session_.RanDecoders();
  const auto& names = session_.RanNames();
  // Entries and names are walked side by side, up to the shorter of the two. Decoders that are
  // hidden or have no info are skipped; the upper decoder's info may be null.
  for (std::size_t e = 0; e < ran.size() && e < names.size(); ++e) {
    if (!ran[e].Shown) continue;
    const DecoderInfo* bottom = session_.Info(ran[e].Decoder.Id);
    const DecoderInfo* upper = ran[e].Upper ? session_.Info(ran[e].Upper->Id) : nullptr;
    if (bottom == nullptr) continue;
    for (DrawnRow& row : DrawnRows(ran[e], names[e], *bottom, upper)) rows.push_back(row);
  }
  // Other results: the drawing of the last ones goes at once, while these are laid out.
  if (store != drawing_.Store) Show({});
  const std::uint64_t samples = view_.Capture().Samples->size();
  // The cost is the annotation count; under LatestWork::kInlineCost the layout and Show both
  // happen before Run returns.
  layOut_->Run<Drawing>(
      store != nullptr ? store->Size() : 0,
      [store, rows = std::move(rows), samples] { return LayOut(store, rows, samples); },
      [this](Drawing drawing) { Show(std::move(drawing)); });
}

void DiagramAnnotations::Show(Drawing drawing) {
  drawing_ = std::move(drawing);
  // Highlight and matches are indexes into the results the drawing had, so they are reset along
  // with it.
  highlight_.reset();
  matches_.clear();
  PublishMarks();
  if (!drawing_.Rows.empty()) {
    view_.SetDiagramPainter([this](Canvas& canvas) { Paint(canvas); });
    view_.SetDiagramTip([this](QPoint point) { return TipAt(point); });
  } else {
    view_.SetDiagramTip({});
    if (view_.HasDiagramPainter()) view_.SetDiagramPainter({});
  }
}

void DiagramAnnotations::SetMatches(std::vector<std::uint32_t> matches) {
  matches_ = std::move(matches);
  PublishMarks();
}

// The overview gets the rows' marks plus the search matches. Matches are joined per channel with
// the same gap and flagged true. A decoder drawn on several rows has its matches placed on the
// channel of its first row.
void DiagramAnnotations::PublishMarks() {
  std::vector<DecodedMark> marks = drawing_.Marks;
  if (drawing_.Store != nullptr && !drawing_.Rows.empty()) {
    std::map<std::string_view, int> channels;
    for (const DrawnRow& row : drawing_.Rows) channels.emplace(row.Decoder, row.Channel);
    const std::uint64_t gap = StretchGap(view_.Capture().Samples->size());
    std::map<int, std::vector<DecodedMark>> matched;
    for (const std::uint32_t i : matches_)
      if (const auto channel = channels.find(drawing_.Store->Decoder(i)); channel != channels.end())
        AddMark(matched[channel->second],
                {channel->second, drawing_.Store->Start(i), drawing_.Store->End(i), true}, gap);
    for (const auto& [channel, found] : matched)
      marks.insert(marks.end(), found.begin(), found.end());
  }
  view_.SetDecodedMarks(std::move(marks));
}

// Example: with HighY 100, LowY 160 and amplitude 40, the margin is 8, top is 108 and height is
// 44. With MostStripes 2, each stripe is 22 high. A channel with one row then gets y1 = 108 + 11 =
// 119 and bottom 140. The one pixel taken off leaves a line between stripes.
Rect DiagramAnnotations::Band(std::size_t row) const {
  const RowLayout layout = view_.Layout();
  const int channel = drawing_.Rows[row].Channel;
  const std::int32_t margin = Margin(layout.TraceAmplitude);
  const std::int32_t top = layout.HighY(channel) + margin;
  const std::int32_t height = layout.LowY(channel) - margin - top;
  // The channel's stripes together in the middle of its band, a line apart.
  const std::int32_t stripe = height / drawing_.MostStripes;
  const std::int32_t y1 =
      top + (height - stripe * drawing_.Stripes[row]) / 2 + stripe * drawing_.Stripe[row];
  return Rect{0, y1, view_.DiagramWidth(), y1 + stripe - (drawing_.MostStripes > 1 ? 1 : 0)};
}

TColor DiagramAnnotations::ClassColor(std::size_t annotation) const {
  return AnnotationColor(drawing_.Store->Class(annotation), view_.Background());
}

void DiagramAnnotations::Paint(Canvas& canvas) const {
  if (drawing_.Rows.empty() || drawing_.Store == nullptr) return;
  const Rect clip = canvas.ClipRect();
  const std::int32_t zoom = view_.Zoom();
  const PixelSurface& surface = canvas.Surface();
  // The QImage wraps the canvas's pixels without copying; the stride is counted in pixels, hence
  // times four bytes. The painter is made only when the first text is drawn, and is shifted by the
  // surface's origin.
  QImage image(reinterpret_cast<uchar*>(surface.Bits), surface.Width, surface.Height,
               static_cast<qsizetype>(surface.Stride * 4), QImage::Format_RGB32);
  std::optional<QPainter> painter;
  for (std::size_t r = 0; r < drawing_.Rows.size(); ++r) {
    const Rect band = Band(r);
    // Skips bands outside the clip, and empty bands where the channel is too small for any stripe.
    if (band.Bottom <= clip.Top || band.Top >= clip.Bottom || band.Bottom <= band.Top) continue;
    const QFont font = BoxFont(band.Bottom - band.Top);
    const QFontMetrics metrics(font);
    // Tells LayOutRow how wide text k of annotation i would be in this row's font, or -1 when the
    // annotation has no such text.
    const TextWidth width = [&](std::uint32_t i, int k) {
      if (static_cast<std::size_t>(k) >= drawing_.Store->TextCount(i)) return -1;
      return static_cast<std::int32_t>(metrics.horizontalAdvance(Utf8(drawing_.Store->Text(i, k))));
    };
    for (const Shape& shape : LayOutRow(drawing_.Layout[r], zoom, clip.Left, clip.Right, width)) {
      const std::size_t first = drawing_.Layout[r].Items[shape.First].Index;
      const TColor fill = ClassColor(first);
      const Rect box{shape.Left, band.Top, shape.Right, band.Bottom};
      // A shape that is not a single box, such as a bar of crowded annotations, is drawn darker
      // than its class colour.
      canvas.FillRect(box, shape.Kind == ShapeKind::Box ? fill : Crowded(fill));
      if (shape.Kind == ShapeKind::Box && shape.Right - shape.Left > 2) {
        // A hairline of the background between boxes side by side.
        canvas.FillRect(Rect{shape.Right - 1, band.Top, shape.Right, band.Bottom},
                        view_.Background());
      }
      // Compares result indexes: the shape is framed when the highlighted annotation lies between
      // its first and last item's indexes.
      const bool chosen = highlight_ && *highlight_ >= first &&
                          *highlight_ <= drawing_.Layout[r].Items[shape.Last].Index;
      if (chosen) {
        const TColor frame = view_.Lines();
        canvas.FillRect(Rect{box.Left, box.Top, box.Right, box.Top + 2}, frame);
        canvas.FillRect(Rect{box.Left, box.Bottom - 2, box.Right, box.Bottom}, frame);
        canvas.FillRect(Rect{box.Left, box.Top, box.Left + 2, box.Bottom}, frame);
        canvas.FillRect(Rect{box.Right - 2, box.Top, box.Right, box.Bottom}, frame);
      }
      // A negative Text means LayOutRow found no text that fits.
      if (shape.Text < 0) continue;
      if (!painter) {
        painter.emplace(&image);
        painter->translate(-surface.OriginX, -surface.OriginY);
        painter->setClipRect(
            QRect(QPoint(clip.Left, clip.Top), QPoint(clip.Right - 1, clip.Bottom - 1)));
      }
      painter->setFont(font);
      // Black or white text, whichever reads better on the fill's brightness.
      painter->setPen(Luma(fill) >= 128 ? Qt::black : Qt::white);
      const QRect area(QPoint(box.Left + kTextPadding, box.Top),
                       QPoint(box.Right - 1 - kTextPadding, box.Bottom - 1));
      QString text = Utf8(drawing_.Store->Text(first, static_cast<std::size_t>(shape.Text)));
      if (shape.Elided) text = metrics.elidedText(text, Qt::ElideRight, area.width());
      painter->drawText(area, Qt::AlignCenter, text);
    }
    // Annotations of no length over the rest, as marks of their own.
    for (const Shape& shape : LayOutPoints(drawing_.Layout[r], zoom, clip.Left, clip.Right)) {
      // Points are drawn after the boxes so they lie over them; a mark is highlighted if any point
      // it covers is the chosen one.
      const std::vector<LayoutItem>& points = drawing_.Layout[r].Points;
      const bool chosen =
          highlight_ && std::any_of(points.begin() + static_cast<std::ptrdiff_t>(shape.First),
                                    points.begin() + static_cast<std::ptrdiff_t>(shape.Last) + 1,
                                    [this](const LayoutItem& p) { return p.Index == *highlight_; });
      canvas.FillRect(Rect{shape.Left, band.Top, shape.Right, band.Bottom},
                      chosen ? view_.Lines() : ClassColor(points[shape.First].Index));
    }
  }
}

// Points are looked up before boxes because they are drawn on top; both layouts are asked for one
// pixel column at the pointer.
std::optional<std::size_t> DiagramAnnotations::AnnotationAt(QPoint point) const {
  for (std::size_t r = 0; r < drawing_.Rows.size(); ++r) {
    const Rect band = Band(r);
    if (point.y() < band.Top || point.y() >= band.Bottom) continue;
    // A point's mark lies over the boxes; of points that share one, the nearest.
    for (const Shape& shape :
         LayOutPoints(drawing_.Layout[r], view_.Zoom(), point.x(), point.x() + 1)) {
      const auto& points = drawing_.Layout[r].Points;
      const auto distance = [&](std::size_t k) {
        // Pixel distance from the pointer to a point: with zoom 2, points at samples 50 and 53 and
        // x = 104, the distances are 4 and 2, so the second point wins.
        return std::abs(static_cast<std::int64_t>(points[k].Start) * view_.Zoom() - point.x());
      };
      std::size_t nearest = shape.First;
      for (std::size_t k = shape.First; k <= shape.Last; ++k)
        if (distance(k) < distance(nearest)) nearest = k;
      return points[nearest].Index;
    }
    // Hit testing needs no text, so every width is reported as none.
    const TextWidth none = [](std::uint32_t, int) { return -1; };
    for (const Shape& shape :
         LayOutRow(drawing_.Layout[r], view_.Zoom(), point.x(), point.x() + 1, none)) {
      // In a bar, the annotation under the pointer, else the nearest before it.
      std::size_t found = shape.First;
      // With items starting at 10, 20 and 30, zoom 1 and x = 25, the item at 20 is found; if every
      // item starts after x, the first one is kept.
      for (std::size_t k = shape.First; k <= shape.Last; ++k)
        if (static_cast<std::int64_t>(drawing_.Layout[r].Items[k].Start) * view_.Zoom() <=
            point.x())
          found = k;
      return drawing_.Layout[r].Items[found].Index;
    }
  }
  return std::nullopt;
}

std::optional<FormView::DiagramTip> DiagramAnnotations::TipAt(QPoint point) const {
  const std::optional<std::size_t> i = AnnotationAt(point);
  if (!i || drawing_.Store == nullptr) return std::nullopt;
  const std::int32_t frequency = static_cast<std::int32_t>(view_.Capture().Settings.FrequencyIndex);
  const std::string separator = QLocale().decimalPoint().toStdString();
  const auto time = [&](std::uint64_t samples) {
    return QString::fromStdString(
        TimeText(static_cast<std::int32_t>(std::min<std::uint64_t>(samples, 1u << 30)), frequency,
                 1, separator));
  };
  QStringList lines;
  lines << QStringLiteral("%1: %2").arg(Utf8(drawing_.Store->Decoder(*i)),
                                        Utf8(drawing_.Store->Class(*i)));
  if (drawing_.Store->TextCount(*i) > 0) lines << Utf8(drawing_.Store->Text(*i, 0));
  lines << QStringLiteral("Start %1, duration %2")
               .arg(time(drawing_.Store->Start(*i)),
                    time(drawing_.Store->End(*i) - drawing_.Store->Start(*i)));
  const std::int32_t zoom = view_.Zoom();
  const int start = static_cast<int>(drawing_.Store->Start(*i)) * zoom;
  const int end = static_cast<int>(drawing_.Store->End(*i)) * zoom;
  // A point's mark, or the box's samples.
  const int left = end > start ? start : start - kPointWidth / 2;
  const int right = end > start ? end : left + kPointWidth;
  for (std::size_t r = 0; r < drawing_.Rows.size(); ++r) {
    const Rect band = Band(r);
    if (point.y() < band.Top || point.y() >= band.Bottom) continue;
    // The tip area spans the annotation's columns within the band under the pointer.
    const QRect area(QPoint(left, band.Top), QPoint(right - 1, band.Bottom - 1));
    return FormView::DiagramTip{lines.join(QLatin1Char('\n')), area};
  }
  return std::nullopt;
}

void DiagramAnnotations::Highlight(std::optional<std::size_t> annotation) {
  // An unchanged highlight returns early and skips the repaint; a repaint is needed only while
  // something is drawn.
  if (highlight_ == annotation) return;
  highlight_ = annotation;
  if (!drawing_.Rows.empty()) view_.RepaintDiagram();
}

}  // namespace kvx::decode
