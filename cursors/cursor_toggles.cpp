// Switching the cursors on and off from the tool bar and the menu, and passing the active role
// from one switched-on cursor to the next.
#include "cursors/cursor_controls.h"
#include "platform/status_bar.h"

namespace kvx {
namespace {

// Runs after the cursor's button has taken its new state.
void CursorSwitched(TSDIAppForm& form, CursorId id) {
  const CursorMembers& members = MembersOf(id);
  const bool on = IsCursorOn(form, id);
  (form.*members.MenuItem)->setChecked(on);
  (form.*members.GotoButton)->setEnabled(on);
  if (on) {
    // A cursor just switched on takes the active role, whichever cursor had it.
    form.ToolButton11->setEnabled(true);
    form.ToolButton11->SetImageIndex(CursorImageIndex(id));
    return;
  }
  if (ActiveCursor(form) == id) form.SelectNextCursor();
  form.ClearCursor(id);
  form.StatusBar->SetPanelText(PanelOf(id).Panel, ToQString(PanelOf(id).NoneText));
  for (const CursorPair pair : PairsOf(id)) form.StatusBar->SetPanelText(PanelOf(pair).Panel, {});
}

// A menu item toggles the button, then the button's own handling runs.
void CursorMenuItemClicked(TSDIAppForm& form, CursorId id) {
  const CursorMembers& members = MembersOf(id);
  QAction* item = form.*members.MenuItem;
  item->setChecked(!item->isChecked());
  (form.*members.Button)->setChecked(item->isChecked());
  CursorSwitched(form, id);
}

}  // namespace

void TSDIAppForm::ToolButton8Click() { CursorSwitched(*this, CursorId::X); }
void TSDIAppForm::ToolButton9Click() { CursorSwitched(*this, CursorId::Y); }
void TSDIAppForm::ToolButton10Click() { CursorSwitched(*this, CursorId::Z); }

void TSDIAppForm::Xcursor1Click() { CursorMenuItemClicked(*this, CursorId::X); }
void TSDIAppForm::Ycursor1Click() { CursorMenuItemClicked(*this, CursorId::Y); }
void TSDIAppForm::Zcursor1Click() { CursorMenuItemClicked(*this, CursorId::Z); }

void TSDIAppForm::ToolButton11Click() { SelectNextCursor(); }

void TSDIAppForm::SelectNextCursor() {
  const std::int32_t next = kvx::SelectNextCursor(ToolButton11->ImageIndex(), CursorsOn(*this));
  if (next == kNoCursorImage) ToolButton11->setEnabled(false);
  ToolButton11->SetImageIndex(next);
}

}  // namespace kvx
