#pragma once
// One decoding run at a time off the user-interface thread. Its progress and its result come
// back on the thread that owns the job; a new run, Cancel, or the job's end stops the old run
// between two chunks and drops whatever it would still report.
#include <QObject>

#include <cstdint>
#include <thread>

#include "app/form_view.h"
#include "decode/decode_run.h"

namespace kvx::decode {

class DecodeJob : public QObject {
  Q_OBJECT
 public:
  explicit DecodeJob(QObject* parent = nullptr) : QObject(parent) {}
  ~DecodeJob() override;

  void Start(DecodeRequest request, ShownCapture capture);
  void Cancel();
  bool Running() const { return running_; }

 signals:
  void Progress(int percent);
  void Finished(const kvx::decode::DecodeResult& result);

 private:
  std::jthread thread_;
  std::uint64_t generation_ = 0;  // of the run whose reports count
  bool running_ = false;
};

}  // namespace kvx::decode
