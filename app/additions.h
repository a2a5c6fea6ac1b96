#pragma once
// The additions beyond the window's own controls — the overview, measurements under the
// pointer, keyboard and wheel navigation, protocol decoding, export — each an object of its own
// that reads the window through a FormView and reaches the user through keys, the wheel, tool
// tips, the label column's context menu and windows of its own. Made once for the main window,
// which owns it.
#include <QKeyCombination>
#include <QObject>

namespace kvx {

class FormView;
class LabelColumnMenu;
class TSDIAppForm;

// An item of the label column's menu: the window of its own it opens, and the key that opens
// it anywhere in the main window. korvex --help and the column's tool tip name them as well.
struct AdditionItem {
  const char* Text;
  QKeyCombination Key;
};
// Ctrl+Shift and a letter: no key of the window's own, nor of another addition, uses them.
inline constexpr AdditionItem kOverviewItem{"Overview", Qt::CTRL | Qt::SHIFT | Qt::Key_V};
inline constexpr AdditionItem kDecodeItem{"Decode...", Qt::CTRL | Qt::SHIFT | Qt::Key_D};
inline constexpr AdditionItem kExportItem{"Export...", Qt::CTRL | Qt::SHIFT | Qt::Key_E};

// What the wheel and the middle button do on the diagram, in a sentence.
inline constexpr char kDiagramMouseText[] =
    "On the diagram the wheel scrolls, Ctrl+wheel zooms at the pointer and the middle button "
    "pans.";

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
