#pragma once
// A first assignment of ch1..ch8 to a decoder's channels, for the user to correct: a channel
// id assigned before (to any decoder) keeps its channel while that is free; other required
// channels take the next free ones from ch1 on; optional ones stay unassigned, except the
// first of a decoder that has no required channel and nothing remembered.
#include <map>
#include <string>

#include "decode/decoder_info.h"

namespace kvx::decode {

std::map<std::string, int> GuessChannels(const DecoderInfo& decoder,
                                         const std::map<std::string, int>& remembered);

}  // namespace kvx::decode
