#include "app/additions.h"

#include <QKeySequence>

#include <functional>

#include "app/form_window_view.h"
#include "app/sdimain.h"
#include "decode_window/decode_session.h"
#include "decode_window/decode_window.h"
#include "decode_window/remembered_decoders.h"
#include "export/export_window.h"
#include "measure/pulse_tool_tip.h"
#include "overview/overview_window.h"
#include "view/diagram_navigation.h"
#include "view/label_column_menu.h"

namespace kvx {

WindowAdditions::WindowAdditions(TSDIAppForm& form)
    : QObject(&form), view_(new FormWindowView(form)), menu_(new LabelColumnMenu(form)) {
  setObjectName(QStringLiteral("WindowAdditions"));
  new DiagramNavigation(form);
  new PulseToolTip(*view_);
  auto* overview = new OverviewWindow(*view_);
  const auto add = [this](const AdditionItem& item, std::function<void()> open) {
    menu_->AddItem(QString::fromLatin1(item.Text), QKeySequence(item.Key), std::move(open));
  };
  add(kOverviewItem, [overview] { overview->Open(); });
  add(kDecodeItem, [this] { decode::DecodeWindow::Open(*view_); });
  add(kExportItem, [this] { ExportWindow::Open(*view_); });
  menu_->DescribeInToolTip(QString::fromLatin1(kDiagramMouseText));
  // Decoders remembered from the last run decode every capture from the start, drawn on the
  // diagram before the window is ever opened; the window is made when it first opens.
  if (decode::RememberedList remembered = decode::ReadRememberedDecoders(); !remembered.Empty())
    new decode::DecodeSession(*view_, std::move(remembered));
}

}  // namespace kvx
