/*
 * Parses sigrok-cli style -P stack text and -A filter text into a DecodeRequest, checking each
 * part against the decoders' descriptions. ParseStack splits on commas into decoders and on colons
 * into settings, looks each decoder up, and ReadSetting files each ID=VALUE as a channel or an
 * option in the decoder's own spelling. Each parsed stack and its list of descriptions are
 * appended together, so request.Stacks and `decoders` stay index-aligned. ParseClassFilter must
 * run after the stacks are read, since it looks up each -A id among those descriptions.
 */
#include "decode/stack_text.h"

#include <algorithm>
#include <string>

#include "decode/engine.h"

namespace kvx::decode {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  // Every separator makes a cut, so empty parts are kept: "a,,b" gives a, an empty part, and b.
  // Empty text gives one empty part, so there is always at least one.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // With end at npos, substr takes the rest of the text.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

DecodeError Usage(std::string message) { return {ErrorKind::Usage, std::move(message)}; }

// Decoder ids, channel and option ids, classes and rows are taken in any case, as channel names
// and listed values are: they are compared as the decoders spell them, which is lower case.
std::string Lower(std::string_view text) {
  std::string lower(text);
  // Only ASCII letters are changed; other bytes pass through unchanged.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The decoder's own spelling of one of its ids written in any case; the text as written when it
// has none such.
template <typename Items, typename Member>
std::string OwnSpelling(std::string_view written, const Items& items, Member id) {
  const std::string lower = Lower(written);
  for (const auto& item : items)
    if (Lower(item.*id) == lower) return item.*id;
  return std::string(written);
}

std::string SettingId(std::string_view written, const DecoderInfo& info) {
  // Required channels are tried before optional ones, and options last. A name that matches none
  // comes back as written, so ReadSetting falls through to its last case.
  std::string id = OwnSpelling(written, info.Required, &DecoderChannel::Id);
  if (info.FindChannel(id) != nullptr) return id;
  id = OwnSpelling(written, info.Optional, &DecoderChannel::Id);
  if (info.FindChannel(id) != nullptr) return id;
  return OwnSpelling(written, info.Options, &DecoderOption::Id);
}

std::optional<DecodeError> ReadSetting(std::string_view setting, const DecoderInfo& info,
                                       StackedDecoder& entry) {
  // The value is everything after the first '=', so it may itself contain '='. An empty id such as
  // "=ch1" is rejected, just like a missing '='.
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on a chain of + that starts with a
    // one-character literal.
    std::string message(1, '\'');
    message.append(setting).append("' is no ID=VALUE (").append(info.Id);
    message += " takes channels as rx=ch1 and options as baudrate=115200)";
    return Usage(std::move(message));
  }
  const std::string id = SettingId(setting.substr(0, equals), info);
  const std::string_view value = setting.substr(equals + 1);
  if (info.FindChannel(id) != nullptr) {
    const std::optional<int> channel = ChannelIndex(value);
    if (!channel)
      return Usage(info.Id + " channel '" + id + "' must be one of ch1..ch8, not '" +
                   std::string(value) + "'");
    // A channel or option set twice in one entry is an error, not a silent override.
    if (entry.Channels.contains(id)) return Usage(info.Id + " channel '" + id + "' given twice");
    entry.Channels[id] = *channel;
    return std::nullopt;
  }
  if (const DecoderOption* option = info.FindOption(id)) {
    const std::optional<OptionValue> parsed = ParseOptionValue(*option, value);
    if (!parsed)
      return Usage(info.Id + " option '" + id + "' must be " + AllowedValuesText(*option) +
                   ", not '" + std::string(value) + "'");
    if (entry.Options.contains(id)) return Usage(info.Id + " option '" + id + "' given twice");
    entry.Options[id] = *parsed;
    return std::nullopt;
  }
  // Neither: the request check names what the decoder has.
  if (ChannelIndex(value))
    entry.Channels[id] = *ChannelIndex(value);
  else
    entry.Options[id] = std::string(value);
  return std::nullopt;
}

// The class indexes a name stands for: a class id, or a row id for all of the row's classes.
std::optional<std::vector<int>> ClassesNamed(const DecoderInfo& info, std::string_view name) {
  const std::string id = OwnSpelling(name, info.Classes, &AnnotationClass::Id);
  // A class id wins over a row id of the same spelling; a row stands for all of its class indexes.
  if (const int index = info.FindClass(id); index >= 0) return std::vector<int>{index};
  const auto row = std::ranges::find(info.Rows, OwnSpelling(name, info.Rows, &AnnotationRow::Id),
                                     &AnnotationRow::Id);
  if (row != info.Rows.end()) return row->Classes;
  return std::nullopt;
}

const DecoderInfo* FindIn(const std::vector<StackInfo>& decoders, const std::string& id) {
  // The first stack holding that id answers, since -A filters per decoder id across all stacks.
  for (const StackInfo& stack : decoders)
    if (const auto it = std::ranges::find(stack, id, &DecoderInfo::Id); it != stack.end())
      return &*it;
  return nullptr;
}

// -A keeps classes per decoder id, as sigrok-cli's does; the output's instance names (uart-2)
// are not taken, and whoever tries one is told so.
std::string NotInStacksText(const std::string& id, const DecodeRequest& request) {
  const std::vector<std::vector<std::string>> names = InstanceNames(request);
  for (std::size_t s = 0; s < names.size(); ++s)
    for (std::size_t i = 0; i < names[s].size(); ++i)
      if (names[s][i] == id && request.Stacks[s][i].Id != id) {
        const std::string& decoder = request.Stacks[s][i].Id;
        return "-A names '" + id + "', the output's name for one of the " + decoder +
               " decoders; -A takes the decoder id (" + decoder + "), for all of them";
      }
  return "-A names '" + id + "', which is in no decoder stack (-P)";
}

// ParseStack with `find` for the decoders, and `missing` for why one is not found.
std::optional<DecodeError> ParseStackWith(
    std::string_view text, DecodeRequest& request, std::vector<StackInfo>& decoders,
    const std::function<std::optional<DecoderInfo>(const std::string&)>& find,
    const std::function<DecodeError(const std::string&)>& missing) {
  DecoderStack stack;
  StackInfo infos;
  // Split always gives a first field, so fields.front() is the decoder id, lowered; the later
  // fields are settings.
  for (const std::string_view part : Split(text, ',')) {
    const std::vector<std::string_view> fields = Split(part, ':');
    const std::string id = Lower(fields.front());
    if (id.empty()) return Usage("an empty decoder name in '" + std::string(text) + "'");
    std::optional<DecoderInfo> info = find(id);
    if (!info) return missing(id);
    StackedDecoder entry{id, {}, {}};
    for (std::size_t i = 1; i < fields.size(); ++i)
      if (std::optional<DecodeError> error = ReadSetting(fields[i], *info, entry)) return error;
    stack.push_back(std::move(entry));
    infos.push_back(std::move(*info));
  }
  // These are appended only after every part succeeds, so a failed -P leaves request.Stacks and
  // decoders unchanged.
  request.Stacks.push_back(std::move(stack));
  decoders.push_back(std::move(infos));
  return std::nullopt;
}

}  // namespace

std::optional<DecodeError> ParseStack(std::string_view text, DecodeRequest& request,
                                      std::vector<StackInfo>& decoders) {
  return ParseStackWith(text, request, decoders, FindDecoder, NoDecoderError);
}

std::optional<DecodeError> ParseStack(std::string_view text, DecodeRequest& request,
                                      std::vector<StackInfo>& decoders, const DecoderLookup& find) {
  return ParseStackWith(
      text, request, decoders,
      [&find](const std::string& id) -> std::optional<DecoderInfo> {
        // The found description is copied, so both overloads share ParseStackWith's lookup that
        // returns an optional.
        const DecoderInfo* info = find(id);
        return info != nullptr ? std::optional(*info) : std::nullopt;
      },
      [](const std::string& id) {
        constexpr std::size_t kShown = 40;
        // An id of 50 characters shows its first 40, followed by "...".
        return Usage("unknown decoder '" + id.substr(0, kShown) +
                     (id.size() > kShown ? "...'" : "'"));
      });
}

std::optional<DecodeError> ParseClassFilter(std::string_view text, DecodeRequest& request,
                                            const std::vector<StackInfo>& decoders) {
  for (const std::string_view part : Split(text, ',')) {
    const std::size_t equals = part.find('=');
    const std::string id = Lower(part.substr(0, equals));
    const DecoderInfo* info = FindIn(decoders, id);
    if (info == nullptr) return Usage(NotInStacksText(id, request));
    // Indexing the map creates the entry, so a decoder named without '=' keeps an empty list,
    // which stands for all of its classes.
    std::vector<int>& kept = request.Keep[id];
    if (equals == std::string_view::npos) continue;
    for (const std::string_view name : Split(part.substr(equals + 1), ':')) {
      const std::optional<std::vector<int>> classes = ClassesNamed(*info, name);
      if (!classes) {
        std::string known;
        for (const AnnotationClass& c : info->Classes) known += (known.empty() ? "" : ", ") + c.Id;
        return Usage(id + " has no annotation class or row '" + std::string(name) +
                     "' (classes: " + known + ")");
      }
      // Names are appended in order and repeats are kept, so naming a row and one of its classes
      // lists that index twice.
      kept.insert(kept.end(), classes->begin(), classes->end());
    }
  }
  return std::nullopt;
}

}  // namespace kvx::decode
