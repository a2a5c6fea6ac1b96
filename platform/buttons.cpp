/*
 * Two tool bar buttons. ToolButton is a flat, fixed-size button whose icon is picked from the
 * shared image list by index; each index change is announced by a signal. SpeedButton is a channel
 * trigger button whose glyph sets its icon and also its accessible description and tooltip, which
 * name the condition.
 */
#include "platform/buttons.h"

#include "platform/accessibility.h"

namespace kvx {

ToolButton::ToolButton(const ImageList& images, const QString& name, const QString& hint,
                       int imageIndex, QWidget* parent)
    : QToolButton(parent), images_(images) {
  // Registers the accessibility factory before Qt can ask for this button's interface.
  InstallAccessibleInterfaces();
  setObjectName(name);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(hint);
  setAccessibleName(hint);
  setFixedSize(24, 22);
  setIconSize(QSize(16, 16));
  SetImageIndex(imageIndex);
}

void ToolButton::SetImageIndex(int imageIndex) {
  // Stored before the signal, so handlers reading ImageIndex() see the new index.
  imageIndex_ = imageIndex;
  setIcon(images_.Icon(imageIndex));
  emit ImageIndexChanged(imageIndex);
}

SpeedButton::SpeedButton(const QString& name, int channelNumber, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(name);
  setIconSize(QSize(15, 15));
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(QStringLiteral("Channel %1 trigger").arg(channelNumber));
}

void SpeedButton::SetGlyph(const GlyphPicture& picture) {
  glyph_ = picture.Id;
  setIcon(picture.Picture);
  // Tell assistive technology what the picture means.
  const char* meaning = "";
  switch (picture.Id) {
    case GlyphImage::Image1: meaning = "low level"; break;
    case GlyphImage::Image2: meaning = "high level"; break;
    case GlyphImage::Image3: meaning = "falling edge"; break;
    case GlyphImage::Image4: meaning = "rising edge"; break;
    case GlyphImage::Image5: meaning = "no condition"; break;
  }
  setAccessibleDescription(QString::fromLatin1(meaning));
  // For example, channel 3 with a rising edge gives "Channel 3 trigger: rising edge".
  setToolTip(accessibleName() + QStringLiteral(": ") + QString::fromLatin1(meaning));
}

}  // namespace kvx
