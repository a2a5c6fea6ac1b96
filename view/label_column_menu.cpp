#include "view/label_column_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "app/sdimain.h"
#include "platform/buttons.h"
#include "platform/scroll_box.h"

namespace kvx {

LabelColumnMenu::LabelColumnMenu(TSDIAppForm& form)
    : QObject(&form), form_(form), menu_(new QMenu(form.ScrollBox2)) {
  menu_->setObjectName(QStringLiteral("LabelColumnMenu"));
  // A screen reader announces a menu by its name, as it names the menu bar's menus by their
  // titles; this one pops up without a title of its own to show.
  menu_->setAccessibleName(QStringLiteral("Channel labels"));
  // The column and the panel of labels and buttons inside it: a right click on a label or a
  // button reaches them too, since neither takes it.
  form_.ScrollBox2->installEventFilter(this);
  form_.ScrollBox2->Contents()->installEventFilter(this);
}

QAction* LabelColumnMenu::AddItem(const QString& text, const QKeySequence& shortcut,
                                  std::function<void()> handler) {
  auto* action = new QAction(text, &form_);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  // On the window too, so that the shortcut works wherever the focus is in it.
  form_.addAction(action);
  menu_->addAction(action);
  return action;
}

bool LabelColumnMenu::OpenAt(const QPoint& columnPoint) {
  const QWidget* hit = form_.ScrollBox2->childAt(columnPoint);
  for (const QWidget* w = hit; w != nullptr && w != form_.ScrollBox2; w = w->parentWidget())
    if (qobject_cast<const SpeedButton*>(w) != nullptr) return false;
  menu_->popup(form_.ScrollBox2->mapToGlobal(columnPoint));
  return true;
}

void LabelColumnMenu::DescribeInToolTip(const QString& more) {
  QStringList items;
  for (const QAction* action : menu_->actions())
    items << QStringLiteral("%1 (%2)").arg(action->text(),
                                           action->shortcut().toString(QKeySequence::NativeText));
  const QString last = items.isEmpty() ? QString() : items.takeLast();
  const QString listed =
      items.isEmpty() ? last : items.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
  form_.ScrollBox2->setToolTip(QStringLiteral("Right-click here for %1.\n%2").arg(listed, more));
}

bool LabelColumnMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
  auto* menuEvent = static_cast<QContextMenuEvent*>(event);
  const QPoint columnPoint = form_.ScrollBox2->mapFromGlobal(menuEvent->globalPos());
  if (menuEvent->reason() == QContextMenuEvent::Keyboard)
    menu_->popup(form_.ScrollBox2->mapToGlobal(QPoint(0, 0)));
  else
    OpenAt(columnPoint);
  return true;
}

}  // namespace kvx
