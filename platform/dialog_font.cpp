/*
 * Builds the dialog font: 8 points, a list of preferred families tried in order, and a sans-serif
 * style hint.
 */
#include "platform/dialog_font.h"

#include <QStringList>

namespace kvx {

QFont DialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

}  // namespace kvx
