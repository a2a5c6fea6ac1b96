// Switching the cursors on and off from the tool bar and the menu, and the active cursor.
#include <gtest/gtest.h>

#include <QAction>
#include <string>
#include <vector>

#include "support/window_actions.h"

namespace kvx {
namespace {

using testing::FormFixture;

// Maps a cursor to its on/off tool button by CursorNumber; index 0, 1, 2 are X, Y, Z, as Perform's
// x, y, z keys show, and the four helpers below keep that order.
ToolButton* OnOffButton(TSDIAppForm& w, CursorId id) {
  return std::array{w.ToolButton8, w.ToolButton9, w.ToolButton10}[CursorNumber(id)];
}
QAction* MenuItem(TSDIAppForm& w, CursorId id) {
  return std::array{w.Xcursor1, w.Ycursor1, w.Zcursor1}[CursorNumber(id)];
}
ToolButton* GotoButton(TSDIAppForm& w, CursorId id) {
  return std::array{w.ToolButton13, w.ToolButton14, w.ToolButton15}[CursorNumber(id)];
}
// -1 when the cursor is off, and also when it is on but not yet placed.
std::int32_t Position(const TSDIAppForm& w, CursorId id) {
  return std::array{w.XCursorPos, w.YCursorPos, w.ZCursorPos}[CursorNumber(id)];
}
TraceSegment Line(const TSDIAppForm& w, CursorId id) {
  return std::array{w.XCursorLine, w.YCursorLine, w.ZCursorLine}[CursorNumber(id)];
}

// What must hold between any two commands.
void ExpectInvariants(TSDIAppForm& w, const std::string& where) {
  // Checks that each cursor's button, menu item and Goto button agree, that an off cursor has no
  // position and no line, and that a placed one draws a vertical line from 0 to the paint box
  // height at its x. Then checks that ToolButton11's image index names a cursor that is on, or is
  // -1 with no icon when none is on.
  SCOPED_TRACE(where);
  bool anyOn = false;
  for (const CursorId id : kCursorIds) {
    const bool on = OnOffButton(w, id)->isChecked();
    anyOn = anyOn || on;
    EXPECT_EQ(MenuItem(w, id)->isChecked(), on) << CursorNumber(id);
    EXPECT_EQ(GotoButton(w, id)->isEnabled(), on) << CursorNumber(id);
    if (!on) {
      EXPECT_EQ(Position(w, id), -1);
      EXPECT_EQ(Line(w, id), (TraceSegment{-1, -1, -1, -1}));
    } else if (Position(w, id) != -1) {
      const std::int32_t x = Position(w, id);
      EXPECT_EQ(Line(w, id), (TraceSegment{x, 0, x, w.PaintBox1->height()}));
    }
  }
  const int active = w.ToolButton11->ImageIndex();
  EXPECT_EQ(w.ToolButton11->isEnabled(), active != -1);
  if (!anyOn) {
    EXPECT_EQ(active, -1);
    EXPECT_TRUE(w.ToolButton11->icon().isNull());
  } else {
    // The fatal asserts return before the cast, so it only sees 0 to 2; image 18, for example,
    // gives cursor number 1, Y.
    ASSERT_GE(active, 17);
    ASSERT_LE(active, 19);
    EXPECT_TRUE(OnOffButton(w, static_cast<CursorId>(active - 17))->isChecked());
    EXPECT_FALSE(w.ToolButton11->icon().isNull());
  }
}

// One step of a user's session: a character names the control, the number after it the active
// cursor's image index expected afterwards.
//   x y z  the tool buttons X, Y, Z on/off     X Y Z  the menu items
//   n      "Set Active Cursor"
struct Step {
  char control;
  int active;
};

void Perform(TSDIAppForm& w, char control) {
  switch (control) {
    case 'x': w.ToolButton8->click(); break;
    case 'y': w.ToolButton9->click(); break;
    case 'z': w.ToolButton10->click(); break;
    case 'X': w.Xcursor1->trigger(); break;
    case 'Y': w.Ycursor1->trigger(); break;
    case 'Z': w.Zcursor1->trigger(); break;
    case 'n': w.ToolButton11->click(); break;
    // Any other character fails the test, so a mistyped session cannot pass unnoticed.
    default: FAIL() << control;
  }
}

// Switching a cursor on makes it active, and Set Active Cursor moves to the next cursor that is
// on, wrapping from Z (19) to X (17). Switching off the active one passes the role on, or leaves
// -1. The mixed session shows that button and menu toggle one state: x then X turns X on and off
// again.
TEST(CursorToggles, ActiveCursorThroughSessions) {
  struct Session {
    const char* what;
    std::vector<Step> steps;
  } sessions[] = {
      {"all on, Z active, cycles X Y Z",
       {{'x', 17}, {'y', 18}, {'z', 19}, {'n', 17}, {'n', 18}, {'n', 19}}},
      {"only Y on stays Y", {{'y', 18}, {'n', 18}, {'n', 18}}},
      {"X and Z on, X active: X off gives Z, Z off gives none",
       {{'x', 17}, {'z', 19}, {'n', 17}, {'x', 19}, {'z', -1}}},
      {"a cursor switched on takes the active role", {{'x', 17}, {'y', 18}}},
      {"Y off while X active leaves X", {{'x', 17}, {'y', 18}, {'n', 17}, {'y', 17}}},
      {"the active role skips cursors that are off",
       {{'z', 19}, {'x', 17}, {'n', 19}, {'n', 17}, {'z', 17}, {'n', 17}}},
      {"the same through the menu",
       {{'X', 17}, {'Z', 19}, {'n', 17}, {'X', 19}, {'Y', 18}, {'Z', 18}, {'Y', -1}}},
      {"menu and button mixed", {{'x', 17}, {'X', -1}, {'Y', 18}, {'y', -1}, {'z', 19}}},
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.what);
    // A fresh window per session, so no state carries between sessions.
    FormFixture f;
    TSDIAppForm& w = *f.form;
    ExpectInvariants(w, "start");
    // Accumulates the controls so a failure reads, for example, "after xyn".
    std::string done;
    for (const Step& step : s.steps) {
      Perform(w, step.control);
      done += step.control;
      EXPECT_EQ(w.ToolButton11->ImageIndex(), step.active) << "after " << done;
      ExpectInvariants(w, "after " + done);
    }
  }
}

// Everything the cursor commands change, to compare two windows.
struct CursorState {
  // Indexed by cursor number like the helpers. The defaulted == compares every field, the panel
  // texts and the painted picture included.
  std::array<bool, 3> buttons, menu, gotos;
  int active;
  bool setActiveEnabled;
  std::array<std::int32_t, 3> positions;
  QStringList panels;
  QImage picture;
  bool operator==(const CursorState&) const = default;
};

CursorState StateOf(FormFixture& f) {
  TSDIAppForm& w = *f.form;
  CursorState s{};
  for (const CursorId id : kCursorIds) {
    const auto n = static_cast<std::size_t>(CursorNumber(id));
    s.buttons[n] = OnOffButton(w, id)->isChecked();
    s.menu[n] = MenuItem(w, id)->isChecked();
    s.gotos[n] = GotoButton(w, id)->isEnabled();
    s.positions[n] = Position(w, id);
  }
  s.active = w.ToolButton11->ImageIndex();
  s.setActiveEnabled = w.ToolButton11->isEnabled();
  s.panels = testing::Panels(f);
  s.picture = testing::Picture(f);
  return s;
}

TEST(CursorToggles, MenuAndButtonGiveTheSameState) {
  // Three cursors placed, then switched off in turn, by button in one window and by menu in
  // the other.
  FormFixture byButton, byMenu;
  for (FormFixture* f : {&byButton, &byMenu}) {
    f->ShowCapture(SampleBuffer(600, 0x5A));
    const std::pair<ToolButton*, int> placements[] = {
        {f->form->ToolButton8, 40}, {f->form->ToolButton9, 90}, {f->form->ToolButton10, 150}};
    for (const auto& [button, x] : placements) {
      button->click();
      testing::ClickAt(*f, x);
    }
  }
  // Fatal: if the two windows differ before any cursor is switched off, the comparisons below mean
  // nothing.
  ASSERT_EQ(StateOf(byButton), StateOf(byMenu));
  // Off in the order Y, X, Z; the control that was not used must follow, so the button window's
  // menu item and the menu window's button are unchecked.
  for (const CursorId id : {CursorId::Y, CursorId::X, CursorId::Z}) {
    OnOffButton(*byButton.form, id)->click();
    MenuItem(*byMenu.form, id)->trigger();
    EXPECT_FALSE(MenuItem(*byButton.form, id)->isChecked());
    EXPECT_FALSE(OnOffButton(*byMenu.form, id)->isChecked());
    EXPECT_EQ(StateOf(byButton), StateOf(byMenu)) << CursorNumber(id);
  }
  // Z and X back on while Y stays off, again compared field by field.
  for (const CursorId id : {CursorId::Z, CursorId::X}) {
    OnOffButton(*byButton.form, id)->click();
    MenuItem(*byMenu.form, id)->trigger();
    EXPECT_TRUE(MenuItem(*byButton.form, id)->isChecked());
    EXPECT_TRUE(OnOffButton(*byMenu.form, id)->isChecked());
    EXPECT_EQ(StateOf(byButton), StateOf(byMenu)) << CursorNumber(id);
  }
}

// Panels 2, 3 and 4 hold X, Y and Z, and 5, 6 and 7 hold the pairs X-Y, X-Z and Y-Z. Switching a
// cursor off writes "none" in its own panel and blanks the two pair panels that involve it.
TEST(CursorToggles, SwitchingOffEmptiesItsPanels) {
  struct Case {
    CursorId id;
    int ownPanel;
    const char* none;
    int keptPanel;  // the pair panel without this cursor
  } cases[] = {{CursorId::X, 2, "X:none", 7}, {CursorId::Y, 3, "Y:none", 6},
               {CursorId::Z, 4, "Z:none", 5}};
  for (const Case& c : cases) {
    FormFixture f;
    TSDIAppForm& w = *f.form;
    f.ShowCapture(SampleBuffer(600, 0x00));
    w.ToolButton8->click();
    testing::ClickAt(f, 20);
    w.ToolButton9->click();
    testing::ClickAt(f, 30);
    w.ToolButton10->click();
    testing::ClickAt(f, 60);
    const QStringList before = testing::Panels(f);
    // Clicks at 20, 30 and 60 pixels read 10.0, 15.0 and 30.0 us, and each pair panel holds their
    // difference, such as 15.0 - 10.0 = 5.0 for X-Y.
    ASSERT_EQ(before.mid(2, 6), (QStringList{"X:10.0 us", "Y:15.0 us", "Z:30.0 us", "X-Y:5.0 us",
                                             "X-Z:20.0 us", "Y-Z:15.0 us"}));

    OnOffButton(w, c.id)->click();
    QStringList expected = before;
    expected[c.ownPanel] = c.none;
    // For X, keptPanel 7 (Y-Z) keeps its text while 5 and 6 are blanked.
    for (int pair = 5; pair <= 7; ++pair)
      if (pair != c.keptPanel) expected[pair] = "";
    EXPECT_EQ(testing::Panels(f), expected) << CursorNumber(c.id);

    // Switching on again writes no panel: the cursor shows when it is placed.
    OnOffButton(w, c.id)->click();
    EXPECT_EQ(testing::Panels(f), expected) << CursorNumber(c.id);
  }
}

}  // namespace
}  // namespace kvx
