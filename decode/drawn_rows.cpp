/*
 * Picks, for one entry of the decoder list, which annotation rows are drawn and on which channel's
 * row. DefaultRows ranks a decoder's rows by their ids, and ChosenRows takes the entry's own
 * choice or falls back to those defaults. RowIndexes turns the chosen ids back into indexes in the
 * decoder's order. DrawnRows uses the channel from DataChannel for every row not named after a
 * channel, and for all rows of the stacked decoder.
 */
#include "decode/drawn_rows.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kvx::decode {

namespace {

// The channels that carry a decoder's data, in the order they are preferred.
constexpr const char* kDataChannels[] = {"rx", "tx", "mosi", "miso", "sda", "data"};

// -1 when the decoder has no channel of that id assigned.
int ChannelOf(const StackedDecoder& decoder, const std::string& id) {
  const auto it = decoder.Channels.find(id);
  return it == decoder.Channels.end() ? -1 : it->second;
}

bool EndsWith(std::string_view id, std::string_view end) {
  return id.size() >= end.size() && id.substr(id.size() - end.size()) == end;
}

bool Mentions(std::string_view id, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(
      words, [id](std::string_view word) { return id.find(word) != std::string_view::npos; });
}

}  // namespace

std::vector<int> DefaultRows(const DecoderInfo& decoder) {
  std::vector<int> data, commands;
  int other = -1;
  for (int r = 0; r < static_cast<int>(decoder.Rows.size()); ++r) {
    const std::string_view id = decoder.Rows[static_cast<std::size_t>(r)].Id;
    // This is a substring test, so ids such as rx-bits are skipped too; if every row is skipped,
    // the fallback below still draws row 0.
    if (Mentions(id, {"bit"})) continue;
    if (EndsWith(id, "data") || EndsWith(id, "bytes"))
      data.push_back(r);
    else if (Mentions(id, {"command", "cmd", "ops", "instruction"}))
      commands.push_back(r);
    else if (other < 0 && !Mentions(id, {"warn", "error"}))
      other = r;
  }
  // Only one group is returned. With rows bits, data and warnings the result is {1}; with rows
  // bits and warnings none qualify, and the result is {0}.
  if (!data.empty()) return data;
  if (!commands.empty()) return commands;
  if (other >= 0) return {other};
  if (decoder.Rows.empty()) return {};
  return {0};
}

std::vector<std::string> ChosenRows(const DecoderEntry& entry, bool upper,
                                    const DecoderInfo& info) {
  const std::vector<std::string>& chosen = upper ? entry.UpperRows : entry.Rows;
  if (!chosen.empty()) return chosen;
  std::vector<std::string> ids;
  for (const int r : DefaultRows(info)) ids.push_back(info.Rows[static_cast<std::size_t>(r)].Id);
  return ids;
}

namespace {

// The indexes of the rows of `info` with these ids, in the decoder's order.
std::vector<int> RowIndexes(const std::vector<std::string>& ids, const DecoderInfo& info) {
  std::vector<int> rows;
  for (int r = 0; r < static_cast<int>(info.Rows.size()); ++r)
    if (std::ranges::find(ids, info.Rows[static_cast<std::size_t>(r)].Id) != ids.end())
      rows.push_back(r);
  return rows;
}

}  // namespace

int DataChannel(const StackedDecoder& decoder, const DecoderInfo& info) {
  for (const char* id : kDataChannels)
    if (const int channel = ChannelOf(decoder, id); channel >= 0) return channel;
  for (const auto* list : {&info.Required, &info.Optional})
    for (const DecoderChannel& channel : *list)
      if (const int k = ChannelOf(decoder, channel.Id); k >= 0) return k;
  // As a last resort, the first entry of the assignments is taken, whatever its role.
  return decoder.Channels.empty() ? -1 : decoder.Channels.begin()->second;
}

std::vector<DrawnRow> DrawnRows(const DecoderEntry& entry, const std::vector<std::string>& names,
                                const DecoderInfo& bottom, const DecoderInfo* upper) {
  std::vector<DrawnRow> drawn;
  const int data = DataChannel(entry.Decoder, bottom);
  if (data < 0 || names.empty()) return drawn;
  for (const int r : RowIndexes(ChosenRows(entry, false, bottom), bottom)) {
    const std::string& id = bottom.Rows[static_cast<std::size_t>(r)].Id;
    int channel = data;
    // A row id such as rx-data starts with the channel id rx plus a dash, so it goes on that
    // channel. When several ids match, the last one in required-then-optional order wins, and an
    // unassigned channel gives -1.
    for (const auto* list : {&bottom.Required, &bottom.Optional})
      for (const DecoderChannel& named : *list)
        if (id.starts_with(named.Id + "-")) channel = ChannelOf(entry.Decoder, named.Id);
    // Of a channel it does not read: nothing to draw, and no stripe kept for it.
    if (channel >= 0) drawn.push_back({names.front(), r, channel});
  }
  // The stacked decoder's rows are drawn under the second instance name, all of them on the bottom
  // decoder's data channel.
  if (upper != nullptr && entry.Upper && names.size() > 1)
    for (const int r : RowIndexes(ChosenRows(entry, true, *upper), *upper))
      drawn.push_back({names[1], r, data});
  return drawn;
}

}  // namespace kvx::decode
