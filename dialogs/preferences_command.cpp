#include "app/sdimain.h"
#include "dialogs/preferences.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"
#include "platform/ui_services.h"

namespace kvx {

void TSDIAppForm::Preferences1Click() {
  TfrmPreferences dialog(Ui(), this);
  dialog.setWindowIcon(ImageList1.Icon(26));
  dialog.LinesColor = LinesColor;
  dialog.BackgroundColor = ScrollBox1->Color();
  if (Ui().ExecModal(dialog) != QDialog::Accepted) return;

  ScrollBox1->SetColor(dialog.BackgroundColor);
  LinesColor = dialog.LinesColor;
  // Cursors are drawn with the not-xor pen: a pen of the background's complement XOR a pure
  // colour shows exactly that pure colour over the background.
  const TColor complement = 0xFFFFFF - dialog.BackgroundColor;
  XCursorColor = complement ^ clRed;
  YCursorColor = complement ^ clGreen;
  ZCursorColor = complement ^ clBlue;
  PaintBox1->Repaint();
  emit ColorsChanged();
}

}  // namespace kvx
