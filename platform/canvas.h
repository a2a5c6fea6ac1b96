#pragma once
// The drawing surface of the paint box: a pen with colour, mode and style, MoveTo/LineTo and a
// clip rectangle, over 32-bit pixels. Lines are rasterised here rather than by a general
// painter so that the rules the diagram relies on hold exactly: a line covers its start pixel
// and leaves out its end pixel in every direction, and each pixel of a line is written once,
// which makes a figure drawn twice with the not-xor pen vanish bit for bit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "view/color.h"
#include "view/diagram_geometry.h"

namespace kvx {

enum class PenMode { pmCopy, pmNotXor };  // not-xor: new pixel = NOT (old XOR pen)
enum class PenStyle { psSolid, psDot };   // dot: one pixel on, one off, from the line's start

struct CanvasPen {
  TColor Color = clBlack;
  PenMode Mode = PenMode::pmCopy;
  PenStyle Style = PenStyle::psSolid;
};

struct CanvasPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

// Pixels in 0xFFRRGGBB form; pixel (0, 0) shows the paint-box point (OriginX, OriginY).
struct PixelSurface {
  std::uint32_t* Bits = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::ptrdiff_t Stride = 0;  // in pixels
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
};

class Canvas {
 public:
  CanvasPen Pen;

  void MoveTo(std::int32_t x, std::int32_t y);
  // Draws from the pen position towards (x, y), leaving out (x, y) itself; the pen ends there.
  void LineTo(std::int32_t x, std::int32_t y);
  CanvasPoint PenPos() const { return pos_; }

  // The area drawing is limited to, in paint-box coordinates.
  Rect ClipRect() const { return clip_; }

  // Fills a rectangle (clipped) with a colour, whatever the pen.
  void FillRect(const Rect& area, TColor color);

  // Between these calls, solid vertical lines drawn in copy mode are collected and written
  // row by row when the batch ends (or before anything that could tell the difference), which
  // touches memory in order instead of one row per pixel. Lines of one colour in copy mode
  // give the same pixels in any order, so the picture is exactly the same.
  void BeginLineBatch();
  void EndLineBatch();

  // Binding, done by whoever owns the pixels.
  void Attach(const PixelSurface& surface);
  void Detach();
  const PixelSurface& Surface() const { return surface_; }
  void SetClipRect(const Rect& clip);  // limited further to the surface
  // Told the bounds of the pixels every drawing call changed.
  void SetDamageListener(std::function<void(const Rect&)> listener) {
    damage_ = std::move(listener);
  }

 private:
  void Plot(std::uint32_t* pixel, std::uint32_t pen) const;
  void Damage(const Rect& r) const;
  Rect SurfaceRect() const;
  std::uint32_t* PixelAt(std::int32_t x, std::int32_t y) const;
  // Visible part of a vertical line from y0 towards y1 (end left out) at x, as rows
  // [top, bottom); false when nothing of it is visible.
  bool ClipVertical(std::int32_t x, std::int32_t y0, std::int32_t y1, std::int32_t& top,
                    std::int32_t& bottom) const;
  void FlushBatch();

  struct Span {
    std::int32_t X, Top, Bottom;
  };
  bool batching_ = false;
  std::uint32_t batchPixel_ = 0;
  std::vector<Span> batch_;
  std::vector<std::pair<std::int32_t, std::int32_t>> runs_;  // scratch: adjacent columns

  PixelSurface surface_;
  Rect clip_;
  CanvasPoint pos_;
  std::uint32_t stylePhase_ = 0;  // steps drawn since the last MoveTo, for the dot pattern
  std::function<void(const Rect&)> damage_;
};

}  // namespace kvx
