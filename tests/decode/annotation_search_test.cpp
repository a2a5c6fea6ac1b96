// Searching annotations: how a query is read, which annotations a byte value or a text finds,
// and stepping from the middle of the view to the next or previous match with wrapping.
#include <gtest/gtest.h>

#include "decode/annotation_search.h"

namespace kvx::decode {
namespace {

TEST(AnnotationSearch, QueriesAreBytesOrTexts) {
  struct Case {
    const char* typed;
    std::optional<SearchQuery> query;
  };
  const Case cases[] = {
      {"0x41", SearchQuery{0x41, ""}},   {"0X4a", SearchQuery{0x4A, ""}},
      {"65", SearchQuery{65, ""}},       {" 255 ", SearchQuery{255, ""}},
      {"0", SearchQuery{0, ""}},         {"'A'", SearchQuery{'A', ""}},
      {"' '", SearchQuery{' ', ""}},     {"256", SearchQuery{std::nullopt, "256"}},
      {"0x100", SearchQuery{std::nullopt, "0x100"}},
      {"0xZZ", SearchQuery{std::nullopt, "0xzz"}},
      {"Start Bit", SearchQuery{std::nullopt, "start bit"}},
      {"'AB'", SearchQuery{std::nullopt, "'ab'"}},
      {"", std::nullopt},                {"   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSearch(c.typed), c.query) << c.typed;
}

TEST(AnnotationSearch, ByteValuesMatchDataInEveryFormTextsMatchAnywhere) {
  AnnotationStore store;
  const std::vector<Annotation> annotations{
      {"uart", "rx-data", 0, 0, 1, {"41"}},                            // 0 hex
      {"uart", "rx-data", 0, 1, 2, {"0x41"}},                          // 1
      {"uart", "tx-data", 0, 2, 3, {"41h"}},                           // 2
      {"uart", "rx-data", 0, 3, 4, {"065"}},                           // 3 decimal
      {"uart", "rx-data", 0, 4, 5, {"A"}},                             // 4 ASCII
      {"spi", "mosi-data", 0, 5, 6, {"'A'"}},                          // 5
      {"i2c", "data-write", 0, 6, 7, {"Data write: 41", "DW: 41", "41"}},  // 6
      {"uart", "rx-data", 0, 7, 8, {"65"}},                            // 7 hex 0x65, not 65
      {"uart", "rx-start", 1, 8, 9, {"41"}},                           // 8 not a data class
      {"uart", "rx-data", 0, 9, 10, {"4100"}},                         // 9 not a byte
      {"uart", "rx-data", 0, 10, 11, {"a"}},                           // 10 another byte
      {"uart", "rx-start", 1, 11, 12, {"Start bit", "Start", "S"}},     // 11
      {"uart", "rx-data-bits", 12, 12, 13, {"1"}},                     // 12 one bit of a byte
      {"i2c", "address-write", 7, 13, 14, {"Address write: 50", "AW: 50", "50"}},  // 13
      {"spi", "mosi-transfer", 6, 14, 15, {"9F 00 41"}},               // 14 many bytes
  };
  for (const Annotation& a : annotations) store.Append(a);
  store.Finish();
  struct Case {
    const char* typed;
    std::vector<std::uint32_t> found;
  };
  const Case cases[] = {
      {"0x41", {0, 1, 2, 3, 4, 5, 6}}, {"65", {0, 1, 2, 3, 4, 5, 6}},
      {"'A'", {0, 1, 2, 3, 4, 5, 6}},  {"0x65", {7}},
      {"'a'", {10}},                   {"start", {11}},
      {"DATA WRITE", {6}},             {"41", {}},  // 41 is the byte 0x29
      {"4100", {9}},  // too big for a byte: a text
      {"0x01", {}},                    {"0x50", {13}},
  };
  for (const Case& c : cases) {
    const std::optional<SearchQuery> query = ParseSearch(c.typed);
    ASSERT_TRUE(query) << c.typed;
    EXPECT_EQ(FindMatches(store, *query), c.found) << c.typed;
  }
}

TEST(AnnotationSearch, NextAndPreviousGoFromTheMiddleAndWrap) {
  AnnotationStore store;
  for (const std::uint64_t start : {100u, 200u, 200u, 300u, 500u})
    store.Append({"uart", "rx-data", 0, start, start + 10, {"41"}});
  store.Finish();
  const std::vector<std::uint32_t> matches{0, 1, 2, 3, 4};
  struct Case {
    std::uint64_t middle;
    bool forward;
    Step step;
  };
  const Case cases[] = {
      {0, true, {0, false}},     {100, true, {1, false}},  // after, not at, the middle
      {150, true, {1, false}},   {200, true, {3, false}},  {499, true, {4, false}},
      {500, true, {0, true}},    {9999, true, {0, true}},  {9999, false, {4, false}},
      {500, false, {3, false}},  {300, false, {2, false}}, {201, false, {2, false}},
      {200, false, {0, false}},  {100, false, {4, true}},  {0, false, {4, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextMatch(store, matches, c.middle, c.forward), c.step)
        << c.middle << (c.forward ? " forward" : " back");
  EXPECT_EQ(NextMatch(store, {}, 0, true), std::nullopt);
  // Over a subset of the annotations the indexes are into the subset.
  const std::vector<std::uint32_t> some{1, 4};
  EXPECT_EQ(NextMatch(store, some, 250, true), (Step{1, false}));
  EXPECT_EQ(NextMatch(store, some, 250, false), (Step{0, false}));
}

}  // namespace
}  // namespace kvx::decode
