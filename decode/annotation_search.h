#pragma once
// Finding annotations: a byte value, written 0x41, 65 or 'A', matches an annotation that carries
// a whole byte whose value is that byte in whichever form its decoder prints it; anything else
// is a text found, without regard to case, inside any of an annotation's texts. Next and previous
// go from the middle of the view to the nearest match that way, wrapping at the ends.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decode/annotation_store.h"

namespace kvx::decode {

struct SearchQuery {
  std::optional<std::uint8_t> Byte;  // set for a byte value
  std::string Text;                  // otherwise: lower case, found inside a text
  friend bool operator==(const SearchQuery&, const SearchQuery&) = default;
};

// nullopt for an empty (or blank) query. Surrounding blanks are not part of it.
std::optional<SearchQuery> ParseSearch(std::string_view text);

// Whether annotations of a class carry a whole byte: its id names data, an address or a byte
// (uart rx-data, spi mosi-data, i2c data-write and address-read, eeprom24xx data-byte) and no
// bit (uart rx-data-bits: one bit of the byte, whose text "0" or "1" is no byte value).
bool IsByteClass(std::string_view classId);

// Byte values match only annotations of a byte class, by a text that is the byte, or ends in it
// after ": " or a blank:
//   hex "41", "0x41", "41h" (two hex digits are always read as hex), decimal "65" or "7" (one or
//   three digits), ASCII "A" or "'A'".
bool Matches(const SearchQuery& query, const AnnotationStore& store, std::size_t i);

// The indexes of the matching annotations, in the store's order (by start once finished).
std::vector<std::uint32_t> FindMatches(const AnnotationStore& store, const SearchQuery& query);

struct Step {
  std::size_t Match;  // an index into the matches
  bool Wrapped;       // it went past the last (or before the first) match to the other end
  friend bool operator==(const Step&, const Step&) = default;
};

// The first match that starts after the middle of the view (forward), or the last that starts
// before it; past the end, the first (or the last) match, Wrapped. nullopt without matches.
// `matches` as FindMatches gives them for a finished store. O(log n).
std::optional<Step> NextMatch(const AnnotationStore& store, std::span<const std::uint32_t> matches,
                              std::uint64_t middleSample, bool forward);

}  // namespace kvx::decode
