/*
 * Turns a typed query into a byte value or a lower-case text, tests store annotations against it,
 * and steps from a sample position to the nearest match. ParseSearch builds the SearchQuery, and
 * FindMatches runs Matches over every index in store order. NextMatch binary-searches that list by
 * start sample, so it needs the list from a store on which Finish has run. A text query relies on
 * ParseSearch having lowered it, since ContainsLower lowers only the annotation side.
 */
#include "decode/annotation_search.h"

#include <algorithm>
#include <charconv>

namespace kvx::decode {

namespace {

// Only ASCII A to Z are lowered; every other byte compares as it is.
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerChar(c);
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole text must be digits of the base, so "4g", an empty text or a value too large for
// unsigned all give nullopt; a "0x" prefix must be stripped by the caller.
std::optional<unsigned> Number(std::string_view digits, int base) {
  unsigned value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

// The byte a text of a data annotation stands for, in the forms decoders print.
std::optional<unsigned> ByteOf(std::string_view text) {
  if (text.size() == 1) return static_cast<unsigned char>(text[0]);  // ASCII, or one digit
  if (text.size() == 3 && text.front() == '\'' && text.back() == '\'')
    return static_cast<unsigned char>(text[1]);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return Number(text.substr(2), 16);
  if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H') &&
      std::ranges::all_of(text.substr(0, text.size() - 1), IsHexDigit))
    return Number(text.substr(0, text.size() - 1), 16);
  // Two hex digits are hex, so "10" is 16, not ten; three digits are decimal, so "065" is 65. A
  // value above 255 still parses but can equal no byte.
  if (text.size() == 2 && std::ranges::all_of(text, IsHexDigit)) return Number(text, 16);
  if (text.size() == 3 && std::ranges::all_of(text, IsDigit)) return Number(text, 10);
  return std::nullopt;
}

bool TextIsByte(std::string_view text, std::uint8_t byte) {
  // The value alone ("41"), or after a label ("Data write: 41", "DW: 41").
  std::string_view value = text;
  // The last ": " wins over any blank, so "Data write: 41" leaves "41". Without one, the part
  // after the last blank is taken, and a trailing blank leaves an empty value that parses to
  // nothing.
  if (const std::size_t colon = value.rfind(": "); colon != std::string_view::npos)
    value = value.substr(colon + 2);
  else if (const std::size_t blank = value.rfind(' '); blank != std::string_view::npos)
    value = value.substr(blank + 1);
  const std::optional<unsigned> parsed = ByteOf(value);
  if (parsed == byte) return true;
  // A lone digit is also its decimal value: "7" is the byte 7 as well as the character '7'.
  return value.size() == 1 && IsDigit(value[0]) && static_cast<unsigned>(value[0] - '0') == byte;
}

bool ContainsLower(std::string_view text, std::string_view lowerNeedle) {
  if (lowerNeedle.size() > text.size()) return false;
  const auto found = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                                 [](char a, char b) { return LowerChar(a) == b; });
  return found != text.end();
}

}  // namespace

// "'A'", "0x41" and "65" all give the byte 65. A plain number here is decimal, so the query "41"
// is byte 41 and matches an annotation text "29", read as hex. Anything else, including "0xZZ" and
// numbers over 255 such as "300", becomes a lower-case text search.
std::optional<SearchQuery> ParseSearch(std::string_view text) {
  const std::string_view query = Trimmed(text);
  if (query.empty()) return std::nullopt;
  SearchQuery parsed;
  std::optional<unsigned> byte;
  if (query.size() == 3 && query.front() == '\'' && query.back() == '\'')
    byte = static_cast<unsigned char>(query[1]);
  else if (query.size() > 2 && query[0] == '0' && (query[1] == 'x' || query[1] == 'X'))
    byte = Number(query.substr(2), 16);
  else if (std::ranges::all_of(query, IsDigit))
    byte = Number(query, 10);
  if (byte && *byte <= 0xFF)
    parsed.Byte = static_cast<std::uint8_t>(*byte);
  else
    parsed.Text = Lower(query);
  return parsed;
}

bool IsByteClass(std::string_view classId) {
  const auto has = [classId](std::string_view part) {
    return classId.find(part) != std::string_view::npos;
  };
  // A plain substring test: any id containing "bit" is excluded, even one that also names data.
  return !has("bit") && (has("data") || has("addr") || has("byte"));
}

bool Matches(const SearchQuery& query, const AnnotationStore& store, std::size_t i) {
  if (query.Byte) {
    if (!IsByteClass(store.Class(i))) return false;
    for (std::size_t k = 0; k < store.TextCount(i); ++k)
      if (TextIsByte(store.Text(i, k), *query.Byte)) return true;
    return false;
  }
  for (std::size_t k = 0; k < store.TextCount(i); ++k)
    if (ContainsLower(store.Text(i, k), query.Text)) return true;
  return false;
}

std::vector<std::uint32_t> FindMatches(const AnnotationStore& store, const SearchQuery& query) {
  std::vector<std::uint32_t> matches;
  for (std::size_t i = 0; i < store.Size(); ++i)
    if (Matches(query, store, i)) matches.push_back(static_cast<std::uint32_t>(i));
  return matches;
}

std::optional<Step> NextMatch(const AnnotationStore& store, std::span<const std::uint32_t> matches,
                              std::uint64_t middleSample, bool forward) {
  if (matches.empty()) return std::nullopt;
  const auto startOf = [&](std::uint32_t i) { return store.Start(i); };
  // upper_bound finds the first match starting strictly after the middle, and lower_bound the
  // first at or after it, so a match starting exactly at the middle is skipped both ways. With
  // starts 10, 20, 30 and middle 20, forward gives match 2 and backward match 0; forward from 35
  // wraps to match 0.
  if (forward) {
    const auto after = std::ranges::upper_bound(matches, middleSample, {}, startOf);
    if (after == matches.end()) return Step{0, true};
    return Step{static_cast<std::size_t>(after - matches.begin()), false};
  }
  const auto atOrAfter = std::ranges::lower_bound(matches, middleSample, {}, startOf);
  if (atOrAfter == matches.begin()) return Step{matches.size() - 1, true};
  return Step{static_cast<std::size_t>(atOrAfter - matches.begin()) - 1, false};
}

}  // namespace kvx::decode
