#pragma once
// The pure side of the three measurement cursors X, Y and Z: which tool-bar image names the
// active one, how the active role passes on, which status panels a cursor and its pairs write,
// the distance of a pair and the scroll position that brings a cursor into view.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

enum class CursorId { X, Y, Z };
inline constexpr std::array<CursorId, 3> kCursorIds{CursorId::X, CursorId::Y, CursorId::Z};

// Position of a cursor that is switched off or not yet placed.
inline constexpr std::int32_t kCursorNotPlaced = -1;

// The cursor's number: X = 0, Y = 1, Z = 2; the index into per-cursor arrays.
constexpr int CursorNumber(CursorId id) { return static_cast<int>(id); }

// The active cursor is kept as the image index of the "Set Active Cursor" button: the images of
// the X, Y and Z buttons are 17, 18 and 19, and no image means no active cursor.
inline constexpr std::int32_t kNoCursorImage = -1;
inline constexpr std::int32_t kFirstCursorImage = 17;

constexpr std::int32_t CursorImageIndex(CursorId id) {
  return kFirstCursorImage + CursorNumber(id);
}
constexpr std::optional<CursorId> CursorFromImageIndex(std::int32_t imageIndex) {
  if (imageIndex < kFirstCursorImage || imageIndex > kFirstCursorImage + 2) return std::nullopt;
  return static_cast<CursorId>(imageIndex - kFirstCursorImage);
}

// Which cursors are switched on, indexed by CursorNumber.
using CursorSwitches = std::array<bool, 3>;

// The image index of the cursor that takes the active role after `activeImageIndex`: the first
// switched-on one in the cycle X -> Y -> Z -> X, starting after the active one and coming back
// to it last. kNoCursorImage when none is on. An index that names no cursor starts at X.
std::int32_t SelectNextCursor(std::int32_t activeImageIndex, const CursorSwitches& on);

// What assistive technology hears of the "Set Active Cursor" button: "Active cursor: Y", or
// "Active cursor: none" while no cursor is on.
std::string ActiveCursorDescription(std::int32_t activeImageIndex);

// Status panels and texts of each cursor.
struct CursorPanel {
  CursorId Cursor;
  std::int32_t Panel;         // status panel with the cursor's own time
  std::string_view Label;     // put before the time
  std::string_view NoneText;  // the panel while the cursor is off
};
inline constexpr std::array<CursorPanel, 3> kCursorPanels{{
    {CursorId::X, 2, "X:", "X:none"},
    {CursorId::Y, 3, "Y:", "Y:none"},
    {CursorId::Z, 4, "Z:", "Z:none"},
}};
constexpr const CursorPanel& PanelOf(CursorId id) { return kCursorPanels[CursorNumber(id)]; }

// The pairs whose distance the status bar shows, each in its own panel.
enum class CursorPair { XY, XZ, YZ };
struct PairPanel {
  CursorPair Pair;
  CursorId First;
  CursorId Second;
  std::int32_t Panel;
  std::string_view Label;
};
inline constexpr std::array<PairPanel, 3> kPairPanels{{
    {CursorPair::XY, CursorId::X, CursorId::Y, 5, "X-Y:"},
    {CursorPair::XZ, CursorId::X, CursorId::Z, 6, "X-Z:"},
    {CursorPair::YZ, CursorId::Y, CursorId::Z, 7, "Y-Z:"},
}};
constexpr const PairPanel& PanelOf(CursorPair pair) { return kPairPanels[static_cast<int>(pair)]; }

// The two pairs a cursor belongs to, in panel order: the panels a move of the cursor rewrites
// (each only when the partner is on) and a switch-off empties.
constexpr std::array<CursorPair, 2> PairsOf(CursorId id) {
  switch (id) {
    case CursorId::X: return {CursorPair::XY, CursorPair::XZ};
    case CursorId::Y: return {CursorPair::XY, CursorPair::YZ};
    case CursorId::Z: break;
  }
  return {CursorPair::XZ, CursorPair::YZ};
}
// The other cursor of a pair that holds `id`.
constexpr CursorId PartnerIn(CursorPair pair, CursorId id) {
  const PairPanel& p = PanelOf(pair);
  return p.First == id ? p.Second : p.First;
}

// |a - b| of two cursor positions, held in 32 bits (saturating, far beyond any real distance).
std::int32_t PairDistance(std::int32_t a, std::int32_t b);

// A cursor position after a zoom change by `ratio` (see view/zoom.h): not-placed stays
// not-placed, any other position is scaled like every stored x coordinate.
std::int32_t RescaleCursorPosition(std::int32_t position, float ratio);

// The horizontal scroll position that centres a cursor at paint-box x `position` in a scroll
// box `outerWidth` pixels wide, or as near as the start allows; nullopt (leave the view) for a
// cursor left of the paint box or not placed.
std::optional<std::int32_t> GotoScrollPosition(std::int32_t position, std::int32_t outerWidth);

}  // namespace kvx
