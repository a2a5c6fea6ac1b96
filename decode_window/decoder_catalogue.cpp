#include "decode_window/decoder_catalogue.h"

#include <QPointer>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "decode/engine.h"

namespace kvx::decode {

namespace {

struct Waiter {
  QPointer<QObject> Receiver;
  std::function<void(const DecoderCatalogue&)> Ready;
};

struct Shared {
  std::mutex Lock;
  std::shared_ptr<const DecoderCatalogue> Known;
  bool Loading = false;
  std::vector<Waiter> Waiting;
  // Lives on the user-interface thread for as long as the process, so that the loading thread
  // always has somewhere to post to; whether each receiver is still there is asked on its own
  // thread.
  QObject* Relay = nullptr;
};

// Never destroyed: the loading thread may still end after the program's statics go.
Shared& State() {
  static auto* state = new Shared;
  return *state;
}

void Load() {
  auto catalogue = std::make_shared<DecoderCatalogue>();
  catalogue->Failure = StartEngine();
  if (catalogue->Failure.empty()) catalogue->Decoders = AllDecoders();
  Shared& state = State();
  const std::lock_guard guard(state.Lock);
  state.Known = catalogue;
  state.Loading = false;
  std::vector<Waiter> waiting = std::exchange(state.Waiting, {});
  QMetaObject::invokeMethod(
      state.Relay,
      [catalogue, waiting = std::move(waiting)] {
        for (const Waiter& waiter : waiting)
          if (waiter.Receiver) waiter.Ready(*catalogue);
      },
      Qt::QueuedConnection);
}

}  // namespace

void WhenDecodersKnown(QObject* receiver, std::function<void(const DecoderCatalogue&)> ready) {
  Shared& state = State();
  std::unique_lock lock(state.Lock);
  if (state.Known) {
    const std::shared_ptr<const DecoderCatalogue> known = state.Known;
    lock.unlock();
    ready(*known);
    return;
  }
  if (state.Relay == nullptr) state.Relay = new QObject;
  state.Waiting.push_back({receiver, std::move(ready)});
  if (state.Loading) return;
  state.Loading = true;
  std::thread(Load).detach();
}

}  // namespace kvx::decode
