#include "app/additions.h"

#include "app/form_view.h"
#include "app/sdimain.h"
#include "measure/pulse_tool_tip.h"
#include "view/label_column_menu.h"

namespace kvx {

WindowAdditions::WindowAdditions(TSDIAppForm& form)
    : QObject(&form), view_(new FormView(form)), menu_(new LabelColumnMenu(form)) {
  setObjectName(QStringLiteral("WindowAdditions"));
  new PulseToolTip(*view_);
}

}  // namespace kvx
