#pragma once
// A status bar of fixed-width panels, each a label whose text can be read and set by index,
// so that screen readers and automation see every panel's text. The last panel also takes
// whatever room is left to the right. A press anywhere on the bar is reported with its x from
// the bar's left edge.
#include <QFrame>
#include <QProgressBar>
#include <functional>
#include <vector>

class QLabel;

namespace kvx {

class StatusBar : public QFrame {
  Q_OBJECT
 public:
  struct PanelSpec {
    int Width;
    QString Description;  // what the panel shows, for assistive technology
  };
  StatusBar(const std::vector<PanelSpec>& panels, QWidget* parent);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);
  int PanelLeft(int index) const;
  QLabel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
      OnMouseDown;

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<QLabel*> panels_;
  std::vector<int> lefts_;
  std::vector<int> widths_;
};

// A progress bar whose position is kept within its range: setting a position above the
// maximum shows the maximum, and Position() reports what the bar shows.
class ProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit ProgressBar(QWidget* parent);
  int Position() const { return position_; }
  void SetPosition(int position);
  void SetMaximum(int maximum);

 private:
  int position_ = 0;
};

}  // namespace kvx
