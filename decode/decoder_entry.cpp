#include "decode/decoder_entry.h"

#include <algorithm>

namespace kvx::decode {

namespace {

std::string DecoderText(const StackedDecoder& decoder) {
  std::string text = decoder.Id;
  for (const auto& [id, channel] : decoder.Channels) text += ":" + id + "=" + ChannelName(channel);
  for (const auto& [id, value] : decoder.Options) text += ":" + id + "=" + ValueText(value);
  return text;
}

}  // namespace

bool SameDecoder(const StackedDecoder& a, const StackedDecoder& b) {
  return a.Id == b.Id && a.Channels == b.Channels && a.Options == b.Options;
}

bool operator==(const DecoderEntry& a, const DecoderEntry& b) {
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
  std::ranges::sort(ids);
  return ids;
}

}  // namespace kvx::decode
