#pragma once
// The additions beyond the window's own controls — the overview, measurements under the
// pointer, keyboard and wheel navigation, protocol decoding — each an object of its own that
// reads the window through a FormView and reaches the user through keys, the wheel, tool tips,
// the label column's context menu and windows of its own. Made once for the main window, which
// owns it.
#include <QObject>

namespace kvx {

class FormView;
class LabelColumnMenu;
class TSDIAppForm;

class WindowAdditions : public QObject {
  Q_OBJECT
 public:
  explicit WindowAdditions(TSDIAppForm& form);

  FormView& View() const { return *view_; }
  LabelColumnMenu& Menu() const { return *menu_; }

 private:
  FormView* view_;
  LabelColumnMenu* menu_;
};

}  // namespace kvx
