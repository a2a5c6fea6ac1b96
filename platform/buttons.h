#pragma once
// Tool bar buttons that show a picture of the image list by index, and the channel buttons
// that show one of the glyph pictures.
#include <QToolButton>

#include "platform/image_list.h"

namespace kvx {

// A flat tool bar button. Its hint is its tooltip and its accessible name; a check-style
// button is checkable, and "down" is its checked state.
class ToolButton : public QToolButton {
  Q_OBJECT
 public:
  ToolButton(const ImageList& images, const QString& name, const QString& hint, int imageIndex,
             QWidget* parent);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int imageIndex);  // -1 shows no picture

 signals:
  void ImageIndexChanged(int imageIndex);

 private:
  const ImageList& images_;
  int imageIndex_ = -1;
};

class SpeedButton : public QToolButton {
  Q_OBJECT
 public:
  SpeedButton(const QString& name, int channelNumber, QWidget* parent);
  GlyphImage Glyph() const { return glyph_; }
  void SetGlyph(const GlyphPicture& picture);

 private:
  GlyphImage glyph_ = GlyphImage::Image5;
};

}  // namespace kvx
