#pragma once
// The members and controls of the main window that belong to each cursor, found by CursorId,
// so that every cursor handler is written once for X, Y and Z.
#include <QAction>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/sdimain.h"
#include "cursors/cursor_model.h"

namespace kvx {

struct CursorMembers {
  ToolButton* TSDIAppForm::*Button;      // check button: down = switched on
  QAction* TSDIAppForm::*MenuItem;       // mirrors the button
  ToolButton* TSDIAppForm::*GotoButton;  // enabled while the cursor is on
  std::int32_t TSDIAppForm::*Position;
  TraceSegment TSDIAppForm::*Line;
  TColor TSDIAppForm::*Color;
};

inline constexpr std::array<CursorMembers, 3> kCursorMembers{{
    {&TSDIAppForm::ToolButton8, &TSDIAppForm::Xcursor1, &TSDIAppForm::ToolButton13,
     &TSDIAppForm::XCursorPos, &TSDIAppForm::XCursorLine, &TSDIAppForm::XCursorColor},
    {&TSDIAppForm::ToolButton9, &TSDIAppForm::Ycursor1, &TSDIAppForm::ToolButton14,
     &TSDIAppForm::YCursorPos, &TSDIAppForm::YCursorLine, &TSDIAppForm::YCursorColor},
    {&TSDIAppForm::ToolButton10, &TSDIAppForm::Zcursor1, &TSDIAppForm::ToolButton15,
     &TSDIAppForm::ZCursorPos, &TSDIAppForm::ZCursorLine, &TSDIAppForm::ZCursorColor},
}};

constexpr const CursorMembers& MembersOf(CursorId id) {
  return kCursorMembers[static_cast<std::size_t>(CursorNumber(id))];
}

inline bool IsCursorOn(const TSDIAppForm& form, CursorId id) {
  return (form.*MembersOf(id).Button)->isChecked();
}
inline CursorSwitches CursorsOn(const TSDIAppForm& form) {
  return {IsCursorOn(form, CursorId::X), IsCursorOn(form, CursorId::Y),
          IsCursorOn(form, CursorId::Z)};
}
inline std::int32_t& CursorPosition(TSDIAppForm& form, CursorId id) {
  return form.*MembersOf(id).Position;
}
inline TraceSegment& CursorLine(TSDIAppForm& form, CursorId id) { return form.*MembersOf(id).Line; }
inline const TraceSegment& CursorLine(const TSDIAppForm& form, CursorId id) {
  return form.*MembersOf(id).Line;
}
inline TColor CursorColor(const TSDIAppForm& form, CursorId id) {
  return form.*MembersOf(id).Color;
}
// The active cursor is the picture that the "Set Active Cursor" button shows.
inline std::optional<CursorId> ActiveCursor(const TSDIAppForm& form) {
  return CursorFromImageIndex(form.ToolButton11->ImageIndex());
}

inline bool& PairShowsTime(TSDIAppForm& form, CursorPair pair) {
  switch (pair) {
    case CursorPair::XY: return form.XYShowsTime;
    case CursorPair::XZ: return form.XZShowsTime;
    case CursorPair::YZ: break;
  }
  return form.YZShowsTime;
}

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Scrolls the diagram so that paint-box x stands in the middle of the view, or as near as the
// start allows, as the Goto buttons do for a cursor; nothing for a negative x.
void CentreDiagramOn(TSDIAppForm& form, std::int32_t x);

// The text of a pair's panel: its label, then the time or the frequency of the distance
// between the two cursor lines, as the pair's flag chooses. A cursor that is on but not placed
// counts at its -1.
QString PairPanelText(TSDIAppForm& form, CursorPair pair);

}  // namespace kvx
