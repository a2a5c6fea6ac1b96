#pragma once
// The protocol decoder library (libsigrokdecode, which runs the sigrok project's decoders in an
// embedded Python): started once per process and kept until it ends, its decoders loaded when
// first asked for. Any thread may call these.
#include <optional>
#include <string>
#include <vector>

#include "decode/decode_request.h"
#include "decode/decoder_info.h"

namespace kvx::decode {

// Starts the library on the first call; later calls return at once. Empty when it runs,
// otherwise why it cannot.
std::string StartEngine();

// The ids of every decoder the library can load, sorted; empty when it cannot start.
std::vector<std::string> DecoderIds();

// The decoder of that id, loaded on first use; nullopt when there is none of that id (or it
// does not load).
std::optional<DecoderInfo> FindDecoder(const std::string& id);

// Why FindDecoder found nothing for that id: a decoder the library does not have is a usage
// error naming the closest ids; one it has but cannot load (a broken decoder) is an engine error
// with the library's reason.
DecodeError NoDecoderError(const std::string& id);

// Every decoder, sorted by id. Loads all of them, which takes a few tenths of a second once.
std::vector<DecoderInfo> AllDecoders();

}  // namespace kvx::decode
