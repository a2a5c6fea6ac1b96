/*
 * Turns image indexes and glyph ids into SVG resource paths and renders them into icons, after
 * registering the resources once before the first render. Tool bar icons are cached per index
 * after the first request, while the application icon and glyph pictures are rendered again on
 * each call.
 */
#include "platform/image_list.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures are compiled into this static library; registering them here keeps the linker
// from dropping them.
static void RegisterPictures() {
  // A function-local static makes the registration run once, on the first call, even when several
  // threads call it.
  static const bool registered = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)registered;
}

namespace kvx {

QString ImageList::ResourcePath(int imageIndex) {
  switch (imageIndex) {
    case 7: return QStringLiteral(":/icons/open.svg");
    case 8: return QStringLiteral(":/icons/save.svg");
    case 15: return QStringLiteral(":/icons/zoom-out.svg");
    case 16: return QStringLiteral(":/icons/zoom-in.svg");
    case 17: return QStringLiteral(":/icons/cursor-x.svg");
    case 18: return QStringLiteral(":/icons/cursor-y.svg");
    case 19: return QStringLiteral(":/icons/cursor-z.svg");
    case 20: return QStringLiteral(":/icons/settings.svg");
    case 21: return QStringLiteral(":/icons/go.svg");
    case 22: return QStringLiteral(":/icons/stop.svg");
    case 23: return QStringLiteral(":/icons/goto-x.svg");
    case 24: return QStringLiteral(":/icons/goto-y.svg");
    case 25: return QStringLiteral(":/icons/goto-z.svg");
    case 26: return QStringLiteral(":/icons/preferences.svg");
    // Indexes without a picture, including -1, give an empty path, which Icon turns into a null
    // icon.
    default: return QString();
  }
}

QIcon RenderSvgIcon(const QString& resource, int size) {
  RegisterPictures();
  QSvgRenderer renderer(resource);
  // A missing or unreadable resource yields a null icon rather than blank pixmaps.
  if (!renderer.isValid()) return QIcon();
  QIcon icon;
  for (const int scale : {1, 2, 3}) {
    QPixmap pixmap(size * scale, size * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // Each pixmap is marked with its scale, so Qt picks the sharpest one for a display's pixel
    // ratio while the logical size stays at size pixels.
    pixmap.setDevicePixelRatio(scale);
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon ImageList::Icon(int imageIndex) const {
  const QString path = ResourcePath(imageIndex);
  if (path.isEmpty()) return QIcon();
  // The map is mutable so that the const Icon can fill it, and each index is rendered only once.
  auto found = rendered_.find(imageIndex);
  if (found == rendered_.end())
    found = rendered_.emplace(imageIndex, RenderSvgIcon(path, 16)).first;
  return found->second;
}

QIcon ApplicationIcon() {
  RegisterPictures();
  QSvgRenderer renderer(QStringLiteral(":/icons/korvex.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

GlyphPicture MakeGlyphPicture(GlyphImage id) {
  const char* resource = nullptr;
  switch (id) {
    case GlyphImage::Image1: resource = ":/icons/glyph-low.svg"; break;
    case GlyphImage::Image2: resource = ":/icons/glyph-high.svg"; break;
    case GlyphImage::Image3: resource = ":/icons/glyph-falling.svg"; break;
    case GlyphImage::Image4: resource = ":/icons/glyph-rising.svg"; break;
    // The empty glyph leaves resource null, which gives a null picture.
    case GlyphImage::Image5: break;
  }
  return GlyphPicture{id, resource ? RenderSvgIcon(QString::fromLatin1(resource), 15) : QIcon()};
}

}  // namespace kvx
