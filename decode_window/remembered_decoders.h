#pragma once
// The Decode window's list of decoders, remembered between runs of the program in the
// application's settings: each entry's stack text and whether it is shown. An entry that no
// longer reads against the decoders the library has (a decoder gone, an option renamed) is
// left out when the list is read back.
#include <vector>

#include "decode/decoder_entry.h"

namespace kvx::decode {

void RememberDecoders(const std::vector<DecoderEntry>& entries);
std::vector<DecoderEntry> RememberedDecoders();
// Whether a list is remembered at all; reads no decoder.
bool HasRememberedDecoders();

}  // namespace kvx::decode
