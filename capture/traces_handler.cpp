#include "app/sdimain.h"
#include "capture/build_traces.h"
#include "platform/paint_box.h"
#include "platform/ui_services.h"

namespace kvx {

// Rebuilds the traces, the paint-box size and the separators' length from the samples, at one
// pixel per sample. An empty buffer leaves everything as it was. Nothing is repainted.
void TSDIAppForm::BuildTraces() {
  if (SampleBuffer.empty()) return;
  const std::int32_t width = BuildChannelTraces(SampleBuffer, Layout(), ChannelTraces);
  PaintBox1->resize(width, PaintBoxHeight(Ui().ScreenSize().height()));
  for (TraceSegment& separator : RowSeparators) separator.X2 = width;
}

}  // namespace kvx
