#pragma once
// The pictures of the program, drawn as SVG and rendered sharp at every display scale:
// the tool bar and menu icons by image index, and the glyphs of the channel buttons.
#include <QIcon>
#include <QString>
#include <map>

#include "settings/trigger_pattern.h"

namespace kvx {

class ImageList {
 public:
  // The icon of an image index, or a null icon for -1 and unknown indexes.
  QIcon Icon(int imageIndex) const;
  static QString ResourcePath(int imageIndex);  // empty when the index has no picture

 private:
  mutable std::map<int, QIcon> rendered_;
};

// The application's own icon, from 16 to 256 pixels.
QIcon ApplicationIcon();

// An invisible picture holder: the source of a channel button's glyph.
struct GlyphPicture {
  GlyphImage Id = GlyphImage::Image5;
  QIcon Picture;  // null for the empty glyph
};
GlyphPicture MakeGlyphPicture(GlyphImage id);

// Renders an SVG resource into an icon with pixmaps for 1x and 2x displays.
QIcon RenderSvgIcon(const QString& resource, int size);

}  // namespace kvx
