#include "view/zoom.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace kvx {
namespace {

constexpr std::int32_t kMinX = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxX = std::numeric_limits<std::int32_t>::max();

// Any ratio: the product in double, clamped to the 32-bit range before the conversion, which
// truncates toward zero. Both bounds are exact in double.
struct ScaleByDouble {
  double ratio;
  std::int32_t operator()(std::int32_t x) const {
    const double product = static_cast<double>(x) * ratio;
    return static_cast<std::int32_t>(std::min(std::max(product, double{kMinX}), double{kMaxX}));
  }
};

// Zooming in by 2^shift, saturating.
struct ScaleUp {
  int shift;
  std::int32_t operator()(std::int32_t x) const {
    if (x > (kMaxX >> shift)) return kMaxX;
    if (x < (kMinX >> shift)) return kMinX;
    return x * (std::int32_t{1} << shift);
  }
};

// Zooming out by 2^shift: an arithmetic shift rounds toward minus infinity, so negative values
// are biased first to truncate toward zero like the exact product.
struct ScaleDown {
  int shift;
  std::int32_t operator()(std::int32_t x) const {
    const std::int32_t bias = (x >> 31) & ((std::int32_t{1} << shift) - 1);
    return (x + bias) >> shift;
  }
};

template <typename Scale>
void RescaleAll(ChannelTraces& traces, RowSeparators& separators, Scale scale) {
  for (ChannelTrace& trace : traces) {
    for (TraceSegment& segment : trace) {
      segment.X1 = scale(segment.X1);
      segment.X2 = scale(segment.X2);
    }
  }
  for (TraceSegment& separator : separators) separator.X2 = scale(separator.X2);
}

// Calls f with the cheapest exact scaler for the ratio. Every ratio of the zooms in use is a
// power of two, which integer shifts scale exactly and about twice as fast as the conversions
// to and from double.
template <typename F>
void WithScale(float ratio, F&& f) {
  assert(!std::isnan(ratio));
  int exponent = 0;
  const float mantissa = std::frexp(ratio, &exponent);
  const int shift = exponent - 1;
  if (mantissa == 0.5f && shift >= 0 && shift < 31) {
    f(ScaleUp{shift});
  } else if (mantissa == 0.5f && shift < 0 && shift > -31) {
    f(ScaleDown{-shift});
  } else {
    f(ScaleByDouble{ratio});
  }
}

}  // namespace

float ZoomRatio(std::int32_t zoom, std::int32_t appliedZoom) {
  assert(appliedZoom > 0);
  return static_cast<float>((zoom * 8) / appliedZoom) * 0.125f;
}

std::int32_t RescaleX(std::int32_t x, float ratio) {
  std::int32_t result = 0;
  WithScale(ratio, [&](auto scale) { result = scale(x); });
  return result;
}

void RescaleDiagram(ChannelTraces& traces, RowSeparators& separators, float ratio) {
  if (ratio == 1.0f) return;  // the same zoom again: nothing moves
  WithScale(ratio, [&](auto scale) { RescaleAll(traces, separators, scale); });
}

std::string ZoomPanelText(std::int32_t zoom) { return "   " + std::to_string(zoom) + "00%"; }

}  // namespace kvx
