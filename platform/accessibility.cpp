#include "platform/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QSplitter>
#include <algorithm>

#include "platform/buttons.h"
#include "platform/color_panel.h"
#include "platform/paint_box.h"
#include "platform/splitter.h"
#include "platform/status_bar.h"

namespace kvx {
namespace {

// A tool button whose every accessible action is a click: a check button goes down or up and
// its handler runs, exactly once, as for the mouse. Qt's own interface gives a check button a
// Toggle action that flips its state without a click, so that none of the click's work follows.
class ToolButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ToolButtonAccessible(QAbstractButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::Role role() const override {
    return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = Button()->isDown();
    state.checkable = Button()->isCheckable();
    state.checked = Button()->isChecked();
    return state;
  }
  QStringList actionNames() const override {
    if (!Button()->isEnabled()) return {};
    if (Button()->isCheckable()) return {toggleAction(), pressAction()};
    return {pressAction()};
  }
  void doAction(const QString& actionName) override {
    if (actionNames().contains(actionName)) Button()->click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A colour swatch: a button that opens the colour dialog, named by its purpose, described by
// its colour.
class ColorPanelAccessible final : public QAccessibleWidget {
 public:
  explicit ColorPanelAccessible(ColorPanel* panel)
      : QAccessibleWidget(panel, QAccessible::Button) {}

  QStringList actionNames() const override {
    if (!widget()->isEnabled()) return {};
    return {pressAction(), setFocusAction()};
  }
  void doAction(const QString& actionName) override {
    auto* panel = static_cast<ColorPanel*>(widget());
    if (!panel->isEnabled()) return;
    if (actionName == pressAction() && panel->OnMouseDown) panel->OnMouseDown(panel);
    if (actionName == setFocusAction()) panel->setFocus(Qt::OtherFocusReason);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The handle between two panes: a separator whose value is the width (or height) of the pane
// before it, which an assistive client may set as a drag of the handle would.
class SplitterHandleAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SplitterHandleAccessible(QSplitterHandle* handle)
      : QAccessibleWidget(handle, QAccessible::Separator) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return PaneSizes().first; }
  void setCurrentValue(const QVariant& value) override {
    QSplitter* splitter = Handle()->splitter();
    const int index = Before();
    if (splitter == nullptr || index < 0) return;
    QList<int> sizes = splitter->sizes();
    const int both = sizes[index] + sizes[index + 1];
    const int first = std::clamp(value.toInt(), kSmallestPane, both - kSmallestPane);
    sizes[index] = first;
    sizes[index + 1] = both - first;
    splitter->setSizes(sizes);
  }
  QVariant maximumValue() const override {
    const auto [first, second] = PaneSizes();
    return first + second - kSmallestPane;
  }
  QVariant minimumValue() const override { return kSmallestPane; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  static constexpr int kSmallestPane = 1;

  QSplitterHandle* Handle() const { return static_cast<QSplitterHandle*>(widget()); }
  // The index of the pane before the handle, -1 when the handle is not (yet) between two.
  int Before() const {
    const QSplitter* splitter = Handle()->splitter();
    if (splitter == nullptr) return -1;
    for (int i = 1; i < splitter->count(); ++i)
      if (splitter->handle(i) == Handle()) return i - 1;
    return -1;
  }
  std::pair<int, int> PaneSizes() const {
    const int index = Before();
    if (index < 0) return {0, 0};
    const QList<int> sizes = Handle()->splitter()->sizes();
    return {sizes[index], sizes[index + 1]};
  }
};

// Named by its title; what it shows is its description.
class TitledWindowAccessible final : public QAccessibleWidget {
 public:
  explicit TitledWindowAccessible(QWidget* window)
      : QAccessibleWidget(window, QAccessible::Window) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* KorvexInterfaces(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  const auto is = [&className](const QMetaObject& type) {
    return className == QLatin1String(type.className());
  };
  if (is(ToolButton::staticMetaObject))
    return new ToolButtonAccessible(static_cast<QAbstractButton*>(widget));
  if (is(ColorPanel::staticMetaObject))
    return new ColorPanelAccessible(static_cast<ColorPanel*>(widget));
  if (is(SplitterHandle::staticMetaObject))
    return new SplitterHandleAccessible(static_cast<QSplitterHandle*>(widget));
  if (is(StatusBar::staticMetaObject)) return new QAccessibleWidget(widget, QAccessible::StatusBar);
  if (is(PaintBox::staticMetaObject)) return new QAccessibleWidget(widget, QAccessible::Chart);
  // A plain widget made a window of its own (the overview, the decoder) is a window named by
  // its title, not an anonymous pane. Asked only when no class below QWidget answered.
  if (className == QLatin1String("QWidget") && widget->isWindow())
    return new TitledWindowAccessible(widget);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(KorvexInterfaces);
    return true;
  }();
  (void)installed;
}

}  // namespace kvx
