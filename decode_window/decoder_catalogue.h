#pragma once
// The decoders the library has, described once per process on a thread of its own: loading
// all of them takes most of a second, which the window must never wait for.
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "decode/decoder_info.h"

namespace kvx::decode {

struct DecoderCatalogue {
  std::string Failure;                // why the library cannot start; empty when it runs
  std::vector<DecoderInfo> Decoders;  // every decoder, sorted by id
};

// Calls `ready` with the catalogue on the user-interface thread: before returning when it is
// already known, otherwise once it is, unless `receiver` is gone by then. The first call starts
// the loading. Call it on the user-interface thread.
void WhenDecodersKnown(QObject* receiver, std::function<void(const DecoderCatalogue&)> ready);

}  // namespace kvx::decode
