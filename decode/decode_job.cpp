#include "decode/decode_job.h"

namespace kvx::decode {

DecodeJob::~DecodeJob() { Cancel(); }

void DecodeJob::Cancel() {
  ++generation_;
  running_ = false;
  if (thread_.joinable()) {
    // Waits at most for the chunk under way.
    thread_.request_stop();
    thread_.join();
  }
}

void DecodeJob::Start(DecodeRequest request, ShownCapture capture) {
  Cancel();
  running_ = true;
  const std::uint64_t generation = generation_;
  // The reports are queued to this object: they run on its thread, and not at all once it is
  // gone (it joins the worker first).
  thread_ = std::jthread([this, generation, request = std::move(request),
                          capture = std::move(capture)](std::stop_token stop) {
    int reported = -1;
    const auto progress = [&](std::size_t done, std::size_t total) {
      const int percent = static_cast<int>(done * 100 / std::max<std::size_t>(total, 1));
      if (percent == reported) return;
      reported = percent;
      QMetaObject::invokeMethod(
          this,
          [this, generation, percent] {
            if (generation == generation_) emit Progress(percent);
          },
          Qt::QueuedConnection);
    };
    DecodeResult result =
        RunDecode(request, *capture.Samples, capture.Settings.FrequencyIndex, stop, progress);
    QMetaObject::invokeMethod(
        this,
        [this, generation, result = std::move(result)] {
          if (generation != generation_) return;
          running_ = false;
          emit Finished(result);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace kvx::decode
