#include <QAction>

#include "app/sdimain.h"

namespace kvx {

void TSDIAppForm::UpdateZoomMenu() {
  for (QAction* item : {N1001, N2001, N4001, N8001}) item->setChecked(false);
  if (ZoomFactor == 1) N1001->setChecked(true);
  if (ZoomFactor == 2) N2001->setChecked(true);
  if (ZoomFactor == 4) N4001->setChecked(true);
  if (ZoomFactor == 8) N8001->setChecked(true);
}

}  // namespace kvx
