#pragma once
// One thing a decoder reported: which decoder and class, the samples it spans and its texts.
#include <cstdint>
#include <string>
#include <vector>

namespace kvx::decode {

struct Annotation {
  // The decoder's id (uart), or the name of its instance (uart-2) when the request runs that
  // decoder in more than one place.
  std::string Decoder;
  std::string Class;   // rx-data
  int ClassIndex = 0;  // the class's place in the decoder's list of classes
  std::uint64_t StartSample = 0;
  std::uint64_t EndSample = 0;     // one past the last sample it spans
  std::vector<std::string> Texts;  // the decoder's texts, longest first: "Start bit", "Start", "S"
  friend bool operator==(const Annotation&, const Annotation&) = default;
};

}  // namespace kvx::decode
