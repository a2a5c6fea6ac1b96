/*
 * Checks a DecodeRequest against the descriptions of its decoders before a run, and turns user
 * text into channel indexes and option values. CheckRequest walks each stack with CheckStack,
 * which checks the stacking order and then each entry's channels and options, and it ends with the
 * class filter. Each check returns the first problem as a usage error whose message names what was
 * wrong and what is allowed. Descriptions are indexed in parallel with the stacks, stack by stack
 * and decoder by decoder. ClosestIds and UnknownDecoderText suggest near decoder ids, and
 * InstanceNames gives each decoder in the request a distinct name.
 */
#include "decode/decode_request.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <numeric>
#include <set>

namespace kvx::decode {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Takes an optional '-', then decimal or "0x" hex; from_chars must consume the whole rest, so
// "+5", "-" and a bare "0x" fail. The magnitude may reach 2^63 only when negative:
// "-0x8000000000000000" is INT64_MIN, while the same text without '-' gives nullopt.
std::optional<std::int64_t> IntegerFrom(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  // Negating in unsigned arithmetic avoids overflow for INT64_MIN; the wrapped value converts back
  // to the negative number.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The whole text must be a number, so trailing characters such as "5s" give nullopt.
std::optional<double> RealFrom(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Levenshtein distance kept in one row of b.size()+1 cells; "uart" and "uarr" are 1 apart.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal carries the previous row's value at j-1 before row[j] is overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  // Items are joined with ", "; an empty list gives an empty text.
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

DecodeError Usage(std::string message) { return {ErrorKind::Usage, std::move(message)}; }

std::optional<DecodeError> CheckChannels(const StackedDecoder& entry, const DecoderInfo& info) {
  // Stacks may read the same channel; one decoder reads each channel once.
  std::set<int> used;
  // For each given channel, the checks run in order: unknown id, range, then repeat. The first
  // failure is reported, and required channels are checked only after every given one passes.
  for (const auto& [id, channel] : entry.Channels) {
    if (info.FindChannel(id) == nullptr)
      return Usage(info.Id + " has no channel '" + id + "'" +
                   (info.Required.empty() && info.Optional.empty() ? "" : " (it has " + [&] {
                     std::vector<std::string> ids;
                     for (const auto* list : {&info.Required, &info.Optional})
                       for (const DecoderChannel& c : *list) ids.push_back(c.Id);
                     return Joined(ids);
                   }() + ")"));
    if (channel < 0 || channel >= kChannels)
      return Usage(info.Id + " channel '" + id + "' must be one of ch1..ch8");
    if (!used.insert(channel).second)
      return Usage(ChannelName(channel) + " is assigned twice to " + info.Id +
                   "; give a decoder each channel once");
  }
  for (const DecoderChannel& required : info.Required)
    if (!entry.Channels.contains(required.Id))
      return Usage(info.Id + " needs its channel '" + required.Id + "' (" + required.Name +
                   "): give it as " + required.Id + "=chN");
  return std::nullopt;
}

std::optional<DecodeError> CheckOptions(const StackedDecoder& entry, const DecoderInfo& info) {
  for (const auto& [id, value] : entry.Options) {
    const DecoderOption* option = info.FindOption(id);
    if (option == nullptr) {
      std::vector<std::string> ids;
      for (const DecoderOption& o : info.Options) ids.push_back(o.Id);
      return Usage(
          info.Id + " has no option '" + id + "'" +
          (ids.empty() ? std::string(" (it has no options)") : " (it has " + Joined(ids) + ")"));
    }
    if (!IsAllowedValue(*option, value))
      return Usage(info.Id + " option '" + id + "' must be " + AllowedValuesText(*option) +
                   ", not '" + ValueText(value) + "'");
  }
  return std::nullopt;
}

std::optional<DecodeError> CheckFilter(const ClassFilter& keep,
                                       const std::vector<StackInfo>& decoders) {
  for (const auto& [id, classes] : keep) {
    const DecoderInfo* info = nullptr;
    // An id found in several stacks resolves to the last one found, and that decoder's class count
    // bounds the indexes.
    for (const StackInfo& stack : decoders)
      if (const auto it = std::ranges::find(stack, id, &DecoderInfo::Id); it != stack.end())
        info = &*it;
    if (info == nullptr)
      return Usage("annotations of '" + id + "' asked for, but it is in no decoder stack");
    for (const int index : classes)
      if (index < 0 || index >= static_cast<int>(info->Classes.size()))
        return Usage(id + " has no annotation class " + std::to_string(index));
  }
  return std::nullopt;
}

// decoders must hold one description per stack entry; at() throws std::out_of_range when it holds
// fewer.
std::optional<DecodeError> CheckStack(const DecoderStack& stack, const StackInfo& decoders) {
  if (stack.empty()) return Usage("an empty decoder stack");
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const DecoderInfo& info = decoders.at(i);
    if (i == 0 && !info.ReadsSamples())
      return Usage(info.Id + " decodes the output of another decoder (it takes " +
                   Joined(info.Inputs) + "); put a decoder of samples below it");
    if (i > 0) {
      const DecoderInfo& below = decoders[i - 1];
      // The stack fits when any input of this decoder is among the outputs of the decoder below.
      const bool fits = std::ranges::any_of(info.Inputs, [&](const std::string& in) {
        return std::ranges::count(below.Outputs, in) > 0;
      });
      if (!fits)
        return Usage(info.Id + " cannot be stacked on " + below.Id + " (it takes " +
                     Joined(info.Inputs) + "; " + below.Id + " gives " +
                     (below.Outputs.empty() ? std::string("nothing") : Joined(below.Outputs)) +
                     ")");
    }
    if (auto error = CheckChannels(stack[i], info)) return error;
    if (auto error = CheckOptions(stack[i], info)) return error;
  }
  return std::nullopt;
}

}  // namespace

// The name is lowered before it is compared with ChannelName(k) for each k below kChannels; no
// match gives nullopt.
std::optional<int> ChannelIndex(std::string_view name) {
  const std::string lower = Lower(name);
  for (int k = 0; k < kChannels; ++k)
    if (lower == ChannelName(k)) return k;
  return std::nullopt;
}

std::optional<OptionValue> ParseOptionValue(const DecoderOption& option, std::string_view text) {
  std::optional<OptionValue> value;
  // The option's default decides how the text is read, and the result must then pass
  // IsAllowedValue.
  switch (TypeOf(option.Default)) {
    case OptionType::Text: {
      value = std::string(text);
      // A listed text is taken in the list's own spelling, whatever case it was typed in.
      const auto listed = std::ranges::find_if(option.Values, [&](const OptionValue& v) {
        return TypeOf(v) == OptionType::Text && Lower(std::get<std::string>(v)) == Lower(text);
      });
      // With listed values "msb-first" and "lsb-first", typing "MSB-First" stores "msb-first". An
      // unlisted text is kept as typed, then refused below when a list exists.
      if (listed != option.Values.end()) value = *listed;
      break;
    }
    case OptionType::Integer:
      if (const auto integer = IntegerFrom(text)) value = *integer;
      break;
    case OptionType::Real:
      if (const auto real = RealFrom(text)) value = *real;
      break;
  }
  if (!value || !IsAllowedValue(option, *value)) return std::nullopt;
  return value;
}

bool IsAllowedValue(const DecoderOption& option, const OptionValue& value) {
  if (TypeOf(value) != TypeOf(option.Default)) return false;
  // The type must match the default's; an empty value list allows any value of that type.
  return option.Values.empty() || std::ranges::count(option.Values, value) > 0;
}

std::string AllowedValuesText(const DecoderOption& option) {
  if (option.Values.empty()) {
    const OptionType type = TypeOf(option.Default);
    return type == OptionType::Integer ? "an integer"
           : type == OptionType::Real  ? "a number"
                                       : "a text";
  }
  std::vector<std::string> values;
  for (const OptionValue& value : option.Values) values.push_back(ValueText(value));
  return "one of " + Joined(values);
}

std::vector<std::string> ClosestIds(std::string_view id, const std::vector<std::string>& ids) {
  const std::string wanted = Lower(id);
  // reach is at least 2 and grows with the id, so a 9-letter id allows distance 3. An id contained
  // whole in a candidate counts as distance 0 and sorts first.
  const std::size_t reach = std::max<std::size_t>(2, wanted.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& candidate : ids) {
    const std::size_t distance = EditDistance(wanted, candidate);
    const bool contains = wanted.size() >= 2 && candidate.find(wanted) != std::string::npos;
    if (distance <= reach || contains) near.emplace_back(contains ? 0 : distance, candidate);
  }
  // The sort is stable, so equal distances keep the order of ids; only the first five are kept.
  std::ranges::stable_sort(near, {}, &std::pair<std::size_t, std::string>::first);
  std::vector<std::string> closest;
  for (const auto& [distance, candidate] : near)
    if (closest.size() < 5) closest.push_back(candidate);
  return closest;
}

std::string UnknownDecoderText(std::string_view id, const std::vector<std::string>& ids) {
  const std::vector<std::string> closest = ClosestIds(id, ids);
  std::string text = "unknown decoder '" + std::string(id) + "'";
  // With no near id, the message points to the decoder listing instead.
  text +=
      closest.empty() ? " (korvex-cli decoders lists them)" : " (closest: " + Joined(closest) + ")";
  return text;
}

std::optional<DecodeError> CheckRequest(const DecodeRequest& request,
                                        const std::vector<StackInfo>& decoders) {
  if (request.Stacks.empty()) return Usage("no decoder given");
  for (std::size_t i = 0; i < request.Stacks.size(); ++i)
    if (auto error = CheckStack(request.Stacks[i], decoders.at(i))) return error;
  return CheckFilter(request.Keep, decoders);
}

// An id used once in the whole request keeps its bare name. Repeated ids are numbered across all
// stacks in order, so two uart decoders become uart-1 and uart-2.
std::vector<std::vector<std::string>> InstanceNames(const DecodeRequest& request) {
  std::map<std::string, int> places;
  for (const DecoderStack& stack : request.Stacks)
    for (const StackedDecoder& entry : stack) ++places[entry.Id];
  std::map<std::string, int> numbered;
  std::vector<std::vector<std::string>> names;
  for (const DecoderStack& stack : request.Stacks) {
    std::vector<std::string>& stackNames = names.emplace_back();
    for (const StackedDecoder& entry : stack)
      stackNames.push_back(
          places[entry.Id] == 1 ? entry.Id : entry.Id + "-" + std::to_string(++numbered[entry.Id]));
  }
  return names;
}

}  // namespace kvx::decode
