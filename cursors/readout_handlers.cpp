// The window's side of the readouts: the time and frequency texts of the capture on screen, in
// the user's decimal separator, and the clicks on the pair panels that switch a pair between
// time and frequency.
#include <QLocale>

#include "cursors/cursor_controls.h"
#include "cursors/readouts.h"
#include "platform/status_bar.h"

namespace kvx {

namespace {
std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }
}  // namespace

std::int32_t TSDIAppForm::SnapToSample(std::int32_t x) const {
  return kvx::SnapToSample(x, ZoomFactor);
}

QString TSDIAppForm::TimeText(std::int32_t a) const {
  return QString::fromStdString(
      kvx::TimeText(a, ActiveSettings.FrequencyIndex, ZoomFactor, DecimalSeparator()));
}

QString TSDIAppForm::FrequencyText(std::int32_t a) const {
  return QString::fromStdString(
      kvx::FrequencyText(a, ActiveSettings.FrequencyIndex, ZoomFactor, DecimalSeparator()));
}

QString PairPanelText(TSDIAppForm& form, CursorPair pair) {
  const PairPanel& panel = PanelOf(pair);
  const std::int32_t distance =
      PairDistance(CursorLine(form, panel.First).X1, CursorLine(form, panel.Second).X1);
  return ToQString(panel.Label) +
         (PairShowsTime(form, pair) ? form.TimeText(distance) : form.FrequencyText(distance));
}

// Only the x of the press counts, for any button. The new mode lasts: later drags write the
// pair's panel in it.
void TSDIAppForm::StatusBarMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int) {
  const std::optional<CursorPair> pair = PairPanelAt(x);
  if (!pair) return;
  const PairPanel& panel = PanelOf(*pair);
  if (!IsCursorOn(*this, panel.First) || !IsCursorOn(*this, panel.Second)) return;
  bool& showsTime = PairShowsTime(*this, *pair);
  showsTime = !showsTime;
  StatusBar->SetPanelText(panel.Panel, PairPanelText(*this, *pair));
}

}  // namespace kvx
