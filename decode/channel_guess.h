#pragma once
// A first assignment of ch1..ch8 to a decoder's channels, for the user to correct: a channel
// id assigned before (to any decoder) keeps its channel while that is free; other required
// channels take the next free ones from ch1 on; optional ones stay unassigned, except the
// first of a decoder that has no required channel and nothing remembered. A channel is free
// when neither this decoder nor another one in use (`inUse`, 0..7) reads it; where none is left,
// the next one this decoder does not read.
#include <map>
#include <set>
#include <string>

#include "decode/decoder_info.h"

namespace kvx::decode {

std::map<std::string, int> GuessChannels(const DecoderInfo& decoder,
                                         const std::map<std::string, int>& remembered,
                                         const std::set<int>& inUse = {});

}  // namespace kvx::decode
