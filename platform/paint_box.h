#pragma once
// The drawing surface of the diagram. It may be far wider than the screen (up to 8 pixels per
// sample), so it keeps a backing image of its visible area only, in its own coordinates. Both
// its paint handler and drawing done at any other time (a cursor drag redraws just its own
// figure, with no repaint) go to that image through one canvas, as on a screen device context;
// Qt only ever shows the image. Areas that scroll into view or are asked to be repainted are
// filled with the background and drawn through OnPaint, with the canvas clipped to them.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>

#include "platform/canvas.h"
#include "view/color.h"

namespace kvx {

class PaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit PaintBox(QWidget* parent);

  kvx::Canvas& canvas() { return canvas_; }

  std::function<void()> OnPaint;
  // What the additions draw on the diagram; the paint handler calls it through PaintAdditions
  // after the traces and separators, before the cursors.
  std::function<void()> OnPaintAdditions;
  void PaintAdditions() const {
    if (OnPaintAdditions) OnPaintAdditions();
  }
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
  std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
  // The colour that shows where nothing is drawn: the colour of the scroll box around us.
  std::function<TColor()> BackgroundColor;

  // Paints the whole visible area through OnPaint at once, then shows it.
  void Repaint();
  // Marks the whole visible area for painting at the next paint event.
  void Invalidate();

  // The part of the paint box that can be seen, in paint-box coordinates, and its pixels.
  QRect VisibleRect() const;
  const QImage& VisibleImage() const { return image_; }
  QRect ImageRect() const { return imageRect_; }
  // The colour shown at a point of the visible area (paint-box coordinates).
  TColor PixelAt(int x, int y) const;
  // Brings the backing image in line with the visible area and paints what is invalid.
  void Synchronize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintArea(const QRect& area);
  void AttachCanvas();

  QImage image_;
  QRect imageRect_;
  QRegion invalid_;
  QRegion painted_;  // painted into the image but not yet shown
  bool painting_ = false;
  bool inPaintEvent_ = false;
  kvx::Canvas canvas_;
};

}  // namespace kvx
