#pragma once
// What a protocol decoder of the decoder library is: its names, the channels it reads, its
// options with their defaults and value types, and the classes and rows of what it reports.
// Plain values copied out of the library, so that any thread may keep and read them.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kvx::decode {

// An option's value; its type is the type of the option's default.
using OptionValue = std::variant<std::string, std::int64_t, double>;

enum class OptionType { Text, Integer, Real };

OptionType TypeOf(const OptionValue& value);
// "text", "integer", "number"
const char* TypeName(OptionType type);
// The value as one writes it on a command line: 115200, 1.5, none.
std::string ValueText(const OptionValue& value);

struct DecoderOption {
  std::string Id;
  std::string Description;
  OptionValue Default;
  std::vector<OptionValue> Values;  // the only values allowed; empty: any value of its type
};

struct DecoderChannel {
  std::string Id;  // what a channel assignment names: rx, scl, sda
  std::string Name;
  std::string Description;
};

struct AnnotationClass {
  std::string Id;  // rx-data
  std::string Description;
};

struct AnnotationRow {
  std::string Id;
  std::string Description;
  std::vector<int> Classes;  // indexes into DecoderInfo::Classes
};

struct DecoderInfo {
  std::string Id;  // uart, i2c, eeprom24xx
  std::string Name;
  std::string LongName;
  std::string Description;
  std::vector<std::string> Inputs;   // "logic" for a decoder of raw samples
  std::vector<std::string> Outputs;  // what a decoder stacked on it may take
  std::vector<DecoderChannel> Required;
  std::vector<DecoderChannel> Optional;
  std::vector<DecoderOption> Options;
  std::vector<AnnotationClass> Classes;
  std::vector<AnnotationRow> Rows;

  const DecoderOption* FindOption(const std::string& id) const;
  const DecoderChannel* FindChannel(const std::string& id) const;
  // The index of an annotation class by its id; -1 when it has none of that id.
  int FindClass(const std::string& id) const;
  // Whether it reads samples (its input is "logic") rather than another decoder's output.
  bool ReadsSamples() const;
};

}  // namespace kvx::decode
