/*
 * Helpers over decoder descriptions: they give an option value's type and its command-line text,
 * and look up options, channels and annotation classes by id.
 */
#include "decode/decoder_info.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kvx::decode {

// Relies on the variant's alternatives (string, int64, double) being in the same order as Text,
// Integer, Real. Reordering either one breaks this mapping.
OptionType TypeOf(const OptionValue& value) { return static_cast<OptionType>(value.index()); }

const char* TypeName(OptionType type) {
  switch (type) {
    case OptionType::Text: return "text";
    case OptionType::Integer: return "integer";
    case OptionType::Real: return "number";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string ValueText(const OptionValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  // The shortest text that reads back as the same number: 1.5, not 1.500000.
  std::array<char, 32> digits{};
  // to_chars without a precision writes the shortest text that reads back exactly, so 0.1 gives
  // "0.1". A double's shortest form fits in 32 characters.
  const auto result =
      std::to_chars(digits.data(), digits.data() + digits.size(), std::get<double>(value));
  return std::string(digits.data(), result.ptr);
}

const DecoderOption* DecoderInfo::FindOption(const std::string& id) const {
  const auto it = std::ranges::find(Options, id, &DecoderOption::Id);
  return it == Options.end() ? nullptr : &*it;
}

const DecoderChannel* DecoderInfo::FindChannel(const std::string& id) const {
  // Required channels are searched first, so an id listed in both lists resolves to the required
  // one.
  for (const std::vector<DecoderChannel>* list : {&Required, &Optional}) {
    const auto it = std::ranges::find(*list, id, &DecoderChannel::Id);
    if (it != list->end()) return &*it;
  }
  return nullptr;
}

int DecoderInfo::FindClass(const std::string& id) const {
  const auto it = std::ranges::find(Classes, id, &AnnotationClass::Id);
  return it == Classes.end() ? -1 : static_cast<int>(it - Classes.begin());
}

// True when any input is "logic".
bool DecoderInfo::ReadsSamples() const { return std::ranges::count(Inputs, "logic") > 0; }

}  // namespace kvx::decode
