/*
 * Builds a decoder's channel assignment in two passes. First, remembered ids are tried, required
 * then optional, each kept only if its channel is in range and free. Then each wanted channel
 * still missing takes the lowest free channel.
 */
#include "decode/channel_guess.h"

#include <array>
#include <vector>

#include "decode/decode_request.h"

namespace kvx::decode {

std::map<std::string, int> GuessChannels(const DecoderInfo& decoder,
                                         const std::map<std::string, int>& remembered,
                                         const std::set<int>& inUse) {
  std::map<std::string, int> assigned;
  std::array<bool, kChannels> taken{};
  const auto free = [&](int k) {
    return !taken[static_cast<std::size_t>(k)] && !inUse.contains(k);
  };
  for (const auto* list : {&decoder.Required, &decoder.Optional})
    for (const DecoderChannel& channel : *list) {
      const auto it = remembered.find(channel.Id);
      if (it == remembered.end() || it->second < 0 || it->second >= kChannels || !free(it->second))
        continue;
      assigned[channel.Id] = it->second;
      taken[static_cast<std::size_t>(it->second)] = true;
    }
  // A decoder whose channels are all optional (uart: rx, tx) still needs one to see anything.
  std::vector<const DecoderChannel*> wanted;
  for (const DecoderChannel& channel : decoder.Required) wanted.push_back(&channel);
  if (wanted.empty() && !decoder.Optional.empty() && assigned.empty())
    wanted.push_back(&decoder.Optional.front());
  for (const DecoderChannel* wantedChannel : wanted) {
    const DecoderChannel& channel = *wantedChannel;
    if (assigned.contains(channel.Id)) continue;
    // With none free, the scan restarts at 0 and skips only this decoder's own channels. With all
    // eight in use elsewhere, the first wanted channel gets index 0.
    int next = 0;
    while (next < kChannels && !free(next)) ++next;
    // Every channel is read already: one another decoder reads will do.
    for (next = next < kChannels ? next : 0;
         next < kChannels && taken[static_cast<std::size_t>(next)];)
      ++next;
    // Every channel is taken by this decoder, so the remaining wanted channels stay unassigned.
    if (next == kChannels) break;
    assigned[channel.Id] = next;
    taken[static_cast<std::size_t>(next)] = true;
  }
  return assigned;
}

}  // namespace kvx::decode
