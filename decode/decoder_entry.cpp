/*
 * Turns the Decode window's list entries into text and into a decode request. StackText joins
 * DecoderText for the bottom decoder and any stacked one into the machine-readable form.
 * EntrySummary builds the line for a person from DecoderSummary, reading names, channels and
 * option defaults from the decoders' descriptions. RequestOf makes one stack per entry, and
 * UpperDecoders finds the ids that can be stacked by matching inputs to outputs. Equality compares
 * the decoders and also how the entry is drawn.
 */
#include "decode/decoder_entry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace kvx::decode {

namespace {

// Writes the id, then ":id=value" for each channel and then for each option, in the order the
// entry's containers iterate them.
std::string DecoderText(const StackedDecoder& decoder) {
  std::string text = decoder.Id;
  for (const auto& [id, channel] : decoder.Channels) text += ":" + id + "=" + ChannelName(channel);
  for (const auto& [id, value] : decoder.Options) text += ":" + id + "=" + ValueText(value);
  return text;
}

// The letter of a serial frame's parity: 8N1, 7E1.
std::string ParityLetter(const std::string& parity) {
  static const std::map<std::string, std::string> letters{
      {"none", "N"}, {"odd", "O"}, {"even", "E"}, {"zero", "S"}, {"one", "M"}};
  const auto letter = letters.find(parity);
  if (letter != letters.end()) return letter->second;
  // A parity missing from the table falls back to its first letter upper-cased, so "space" gives
  // "S". An empty parity stays empty.
  return parity.empty() ? parity : std::string(1, static_cast<char>(std::toupper(parity[0])));
}

std::string DecoderSummary(const StackedDecoder& decoder, const DecoderInfo& info) {
  // Falls back to the decoder's id when its description has no name.
  std::string text = info.Name.empty() ? decoder.Id : info.Name;
  std::vector<std::pair<std::string, int>> channels;
  // Channels are collected in the description's order, required before optional. A channel the
  // entry assigns but the description does not list is left out of the summary.
  for (const auto* list : {&info.Required, &info.Optional})
    for (const DecoderChannel& channel : *list)
      if (const auto it = decoder.Channels.find(channel.Id); it != decoder.Channels.end())
        channels.emplace_back(channel.Id, it->second);
  for (const auto& [id, channel] : channels)
    text += " " + (channels.size() == 1 ? "" : id + "=") + ChannelName(channel);
  // The entry's value when it sets the option, otherwise the description's default.
  const auto value = [&](const DecoderOption& option) {
    const auto it = decoder.Options.find(option.Id);
    return it != decoder.Options.end() ? it->second : option.Default;
  };
  // Returns nullopt only when the decoder has no option of that id. The baud rate and the frame
  // therefore appear only for decoders that have them, even when they are at their defaults.
  const auto option = [&](const char* id) -> std::optional<std::string> {
    const DecoderOption* found = info.FindOption(id);
    if (found == nullptr) return std::nullopt;
    return ValueText(value(*found));
  };
  std::vector<std::string> shown;
  if (const auto baud = option("baudrate")) {
    text += " " + *baud;
    shown.emplace_back("baudrate");
  }
  const auto bits = option("data_bits"), parity = option("parity"), stop = option("stop_bits");
  // The frame is shown only when all three options exist. For example, 8, "none" and 1 give "8N1".
  if (bits && parity && stop) {
    text += " " + *bits + ParityLetter(*parity) + *stop;
    shown.insert(shown.end(), {"data_bits", "parity", "stop_bits"});
  }
  // Options already folded into the baud rate or the frame are skipped even when they are not at
  // their defaults.
  for (const DecoderOption& other : info.Options)
    if (std::ranges::find(shown, other.Id) == shown.end() && value(other) != other.Default)
      text += " " + other.Id + "=" + ValueText(value(other));
  return text;
}

}  // namespace

std::string EntrySummary(const DecoderEntry& entry, const DecoderInfo& bottom,
                         const DecoderInfo* upper) {
  std::string text = DecoderSummary(entry.Decoder, bottom);
  // The stacked decoder is left out when the caller has no description for it.
  if (entry.Upper && upper != nullptr) text += " + " + DecoderSummary(*entry.Upper, *upper);
  return text;
}

bool SameDecoder(const StackedDecoder& a, const StackedDecoder& b) {
  return a.Id == b.Id && a.Channels == b.Channels && a.Options == b.Options;
}

bool operator==(const DecoderEntry& a, const DecoderEntry& b) {
  // The upper decoders are compared only when both entries have one. Shown and the row lists also
  // count, so changing how an entry is drawn makes it unequal.
  return SameDecoder(a.Decoder, b.Decoder) && a.Upper.has_value() == b.Upper.has_value() &&
         (!a.Upper || SameDecoder(*a.Upper, *b.Upper)) && a.Shown == b.Shown && a.Rows == b.Rows &&
         a.UpperRows == b.UpperRows;
}

std::string StackText(const DecoderEntry& entry) {
  std::string text = DecoderText(entry.Decoder);
  if (entry.Upper) text += "," + DecoderText(*entry.Upper);
  return text;
}

DecodeRequest RequestOf(const std::vector<DecoderEntry>& entries) {
  DecodeRequest request;
  for (const DecoderEntry& entry : entries) {
    DecoderStack stack{entry.Decoder};
    // Each stack starts with the bottom decoder and is followed by its upper one.
    if (entry.Upper) stack.push_back(*entry.Upper);
    request.Stacks.push_back(std::move(stack));
  }
  return request;
}

std::vector<std::string> UpperDecoders(const DecoderInfo& bottom,
                                       const std::vector<DecoderInfo>& all) {
  std::vector<std::string> ids;
  for (const DecoderInfo& decoder : all)
    if (std::ranges::any_of(decoder.Inputs, [&](const std::string& input) {
          return std::ranges::find(bottom.Outputs, input) != bottom.Outputs.end();
        }))
      ids.push_back(decoder.Id);
  // Sorted so the choice does not depend on the order of `all`.
  std::ranges::sort(ids);
  return ids;
}

}  // namespace kvx::decode
