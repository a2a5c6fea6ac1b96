#include "app/additions.h"

#include "app/form_view.h"
#include "app/sdimain.h"
#include "decode/decode_window.h"
#include "view/label_column_menu.h"

namespace kvx {

WindowAdditions::WindowAdditions(TSDIAppForm& form)
    : QObject(&form), view_(new FormView(form)), menu_(new LabelColumnMenu(form)) {
  setObjectName(QStringLiteral("WindowAdditions"));
  menu_->AddItem(QStringLiteral("Decode..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
                 [this] { decode::DecodeWindow::Open(*view_); });
}

}  // namespace kvx
