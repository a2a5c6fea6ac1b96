#pragma once
// The additions' view of the main window itself: reads its state, relays its change signals and
// lets the diagram's paint call the additions' painter.
#include "app/form_view.h"

namespace kvx {

class TSDIAppForm;

class FormWindowView final : public FormView {
  Q_OBJECT
 public:
  explicit FormWindowView(TSDIAppForm& form);

  const ShownCapture& Capture() const override { return capture_; }
  std::int32_t Zoom() const override;
  std::int32_t DiagramWidth() const override;
  std::int32_t ViewLeft() const override;
  std::int32_t ViewWidth() const override;
  std::int32_t ViewTop() const override;
  std::int32_t ViewHeight() const override;
  RowLayout Layout() const override;
  TColor Background() const override;
  TColor Lines() const override;
  std::vector<CursorMark> PlacedCursors() const override;
  void CentreOn(std::int32_t x) const override;
  QWidget& WindowParent() const override;
  QWidget& Diagram() const override;
  UiServices& Ui() const override;
  void RepaintDiagram() const override;

 private:
  TSDIAppForm& form_;
  ShownCapture capture_;
};

}  // namespace kvx
