/*
 * Checks the pure helpers behind the cursor tools in isolation, with no form or drawing. These
 * cover how image indices 17 to 19 name the cursors X, Y and Z, the active-cursor text, and how
 * the active role moves to the next switched-on cursor. They also cover the three cursor pairs and
 * their status panels, the distance between two positions, rescaling a position when the zoom
 * changes, and the scroll offset that centres a cursor.
 */
#include "cursors/cursor_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "view/zoom.h"

namespace kvx {
namespace {

constexpr std::int32_t kX = 17, kY = 18, kZ = 19, kNone = -1;

TEST(CursorModel, ImageIndexNamesTheCursor) {
  for (const CursorId id : kCursorIds) EXPECT_EQ(CursorFromImageIndex(CursorImageIndex(id)), id);
  EXPECT_EQ(CursorImageIndex(CursorId::X), kX);
  EXPECT_EQ(CursorImageIndex(CursorId::Z), kZ);
  // Only 17, 18 and 19 map back, so their neighbours 16 and 20 and -1 give nullopt.
  for (const std::int32_t other : {kNone, 0, 16, 20}) EXPECT_EQ(CursorFromImageIndex(other), std::nullopt);
}

TEST(CursorModel, ActiveCursorInWords) {
  struct Case { std::int32_t image; const char* text; } cases[] = {
      {kX, "Active cursor: X"}, {kY, "Active cursor: Y"}, {kZ, "Active cursor: Z"},
      {kNone, "Active cursor: none"}, {16, "Active cursor: none"}, {20, "Active cursor: none"}};
  for (const Case& c : cases) EXPECT_EQ(ActiveCursorDescription(c.image), c.text) << c.image;
}

TEST(SelectNextCursor, PassesTheActiveRoleAlongTheCycle) {
  // The search starts after the active cursor and takes the next one that is on, wrapping from Z
  // to X. The active cursor keeps the role when it is the only one on, and with none on the result
  // is kNone.
  struct Case { std::int32_t active; CursorSwitches on; std::int32_t next; } cases[] = {
      {kZ, {true, true, true}, kX},    // all on: X, Y, Z, X ...
      {kX, {true, true, true}, kY},
      {kY, {true, true, true}, kZ},
      {kY, {false, true, false}, kY},  // the only one on stays active
      {kX, {false, false, true}, kZ},  // X was switched off with Z on
      {kZ, {false, false, false}, kNone},
      {kX, {true, false, true}, kZ},   // skips a cursor that is off
      {kZ, {false, true, true}, kY},   // wraps around past X
      {kNone, {false, true, true}, kY},  // no valid active cursor: the search starts at X
      {kNone, {false, false, false}, kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SelectNextCursor(c.active, c.on), c.next)
        << c.active << " " << c.on[0] << c.on[1] << c.on[2];
}

TEST(CursorModel, EachCursorBelongsToTwoPairsWithTheOtherTwoAsPartners) {
  std::multiset<CursorPair> seen;
  std::set<std::int32_t> panels;
  for (const CursorId id : kCursorIds) {
    panels.insert(PanelOf(id).Panel);
    std::set<CursorId> partners;
    const auto pairs = PairsOf(id);
    // PairsOf returns the two pairs in panel order.
    EXPECT_LT(PanelOf(pairs[0]).Panel, PanelOf(pairs[1]).Panel);  // rewritten in panel order
    for (const CursorPair pair : pairs) {
      const PairPanel& p = PanelOf(pair);
      EXPECT_TRUE(p.First == id || p.Second == id);
      EXPECT_NE(PartnerIn(pair, id), id);
      partners.insert(PartnerIn(pair, id));
      seen.insert(pair);
      panels.insert(p.Panel);
    }
    EXPECT_EQ(partners.size(), 2u);
    EXPECT_EQ(partners.count(id), 0u);
  }
  // With three cursors each naming two pairs, every pair is met exactly twice.
  for (const PairPanel& p : kPairPanels) EXPECT_EQ(seen.count(p.Pair), 2u);
  EXPECT_EQ(panels, (std::set<std::int32_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(PanelOf(CursorPair::XZ).Label, "X-Z:");
  EXPECT_EQ(PanelOf(CursorId::Y).NoneText, "Y:none");
}

TEST(CursorModel, PairDistance) {
  EXPECT_EQ(PairDistance(0, 2000), 2000);
  EXPECT_EQ(PairDistance(2000, 0), 2000);
  // An unplaced cursor counts as position -1, so the distance from 100 is 101.
  EXPECT_EQ(PairDistance(100, kCursorNotPlaced), 101);
  // max minus min overflows int32, and the result stops at max instead.
  EXPECT_EQ(PairDistance(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()),
            std::numeric_limits<std::int32_t>::max());
}

TEST(CursorModel, RescaleKeepsACursorOnItsSampleAndNotPlacedAsIs) {
  // The position is multiplied by the ratio: 25 × 4 = 100, 100 × 1/4 = 25, and -16 × 4/8 = -8.
  EXPECT_EQ(RescaleCursorPosition(25, ZoomRatio(4, 1)), 100);
  EXPECT_EQ(RescaleCursorPosition(100, ZoomRatio(1, 4)), 25);
  EXPECT_EQ(RescaleCursorPosition(-16, ZoomRatio(4, 8)), -8);  // left of the paint box
  for (const float ratio : {0.125f, 0.5f, 1.0f, 2.0f, 8.0f})
    EXPECT_EQ(RescaleCursorPosition(kCursorNotPlaced, ratio), kCursorNotPlaced);
}

TEST(GotoScrollPosition, CentresTheCursorOrStopsAtTheStart) {
  // The scroll is the position minus half the width, floored at 0: 900 − 202 = 698 and 203 − 202 =
  // 1. With 405, half is 202 again, giving 698. A cursor that is not placed, or at a negative
  // position, gives no scroll.
  struct Case { std::int32_t position, width; std::optional<std::int32_t> scroll; } cases[] = {
      {100, 404, 0}, {900, 404, 698}, {0, 404, 0}, {202, 404, 0}, {203, 404, 1},
      {900, 405, 698},  // an odd width: half of it truncated
      {kCursorNotPlaced, 404, std::nullopt}, {-8, 404, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GotoScrollPosition(c.position, c.width), c.scroll) << c.position << " in " << c.width;
}

}  // namespace
}  // namespace kvx
