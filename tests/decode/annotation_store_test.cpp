// The compact store of annotations: what goes in comes out, ordered by start once finished with
// ties in arrival order, each distinct text kept once, and each annotation's row.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/annotation_store.h"

namespace kvx::decode {
namespace {

// Fields follow Annotation's aggregate order: decoder id, class name, class index, start sample,
// end sample, texts.
Annotation Make(std::string decoder, std::string cls, int index, std::uint64_t start,
                std::uint64_t end, std::vector<std::string> texts) {
  return {std::move(decoder), std::move(cls), index, start, end, std::move(texts)};
}

TEST(AnnotationStore, GivesBackWhatWentInOrderedByStartWithTiesInArrivalOrder) {
  const std::vector<Annotation> arrived{
      Make("uart", "rx-data", 0, 40, 200, {"41"}),
      Make("i2c", "start", 2, 10, 12, {"Start", "S"}),
      Make("uart", "rx-start", 2, 40, 57, {"Start bit", "Start", "S"}),  // same start as the first
      Make("uart-2", "rx-data", 0, 5, 90, {}),
      Make("uart", "rx-data", 0, 40, 41, {"42"}),  // a third at 40
      Make("i2c", "data-write", 7, 300, 400, {"Data write: 41", "DW: 41", "41"}),
  };
  AnnotationStore store;
  for (const Annotation& a : arrived) store.Append(a);
  ASSERT_EQ(store.Size(), arrived.size());
  for (std::size_t i = 0; i < arrived.size(); ++i)
    EXPECT_EQ(store.ToAnnotation(i), arrived[i]) << "before Finish, in arrival order: " << i;

  store.Finish();
  // stable_sort projected on StartSample gives the expected order: starts 40, 10, 40, 5, 40, 300
  // become 5, 10, 40, 40, 40, 300, and the three at 40 stay in the order they arrived (first,
  // third and fifth).
  std::vector<Annotation> expected = arrived;
  std::ranges::stable_sort(expected, {}, &Annotation::StartSample);
  ASSERT_EQ(store.Size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(store.ToAnnotation(i), expected[i]) << i;
    EXPECT_EQ(store.Start(i), expected[i].StartSample);
    EXPECT_EQ(store.End(i), expected[i].EndSample);
    EXPECT_EQ(store.Decoder(i), expected[i].Decoder);
    EXPECT_EQ(store.Class(i), expected[i].Class);
    EXPECT_EQ(store.ClassIndex(i), expected[i].ClassIndex);
    // ASSERT, not EXPECT, so that the loop below never asks for a text index the store does not
    // hold.
    ASSERT_EQ(store.TextCount(i), expected[i].Texts.size());
    for (std::size_t k = 0; k < expected[i].Texts.size(); ++k)
      EXPECT_EQ(store.Text(i, k), expected[i].Texts[k]);
  }

  // Appending after Finish and finishing again merges the newcomers in.
  store.Append(Make("uart", "rx-data", 0, 0, 3, {"00"}));
  // The newcomer starts at 0, before everything, so it becomes index 0 and every earlier
  // annotation moves up by one; the last one is still the i2c annotation at 300.
  store.Finish();
  EXPECT_EQ(store.Start(0), 0u);
  EXPECT_EQ(store.Text(0, 0), "00");
  EXPECT_EQ(store.ToAnnotation(store.Size() - 1), expected.back());
}

TEST(AnnotationStore, KeepsEachDistinctTextOnce) {
  AnnotationStore store;
  // 256 byte values in three forms each, over and over: 768 distinct texts, whatever the count.
  for (int round = 0; round < 20; ++round)
    for (int value = 0; value < 256; ++value) {
      // Three chars: the two digits that %02X always writes, plus the terminating null.
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", value);
      // The start, round * 256 + value, rises with every append, so Finish leaves the order
      // unchanged and index 256 * 7 + 0xAB is round 7's byte 0xAB.
      store.Append(Make("uart", "rx-data", 0, round * 256u + value, round * 256u + value + 1,
                        {std::string("Data ") + hex, std::string("D") + hex, hex}));
    }
  // Counted before Finish: 5120 annotations carry 15360 texts, yet only 768 are kept, so repeats
  // are folded as they are appended.
  EXPECT_EQ(store.DistinctTexts(), 768u);
  store.Finish();
  // Text indexes follow the order given to Append: 0 is "Data XX" and 2 is the bare two digits.
  EXPECT_EQ(store.Text(256 * 7 + 0xAB, 0), "Data AB");
  EXPECT_EQ(store.Text(256 * 19 + 0x0F, 2), "0F");
}

// A row is found by the class index, not the class name: rx-stop has index 3, which is in the
// second row's {1, 2, 3}. Index 9 is in no row, and an undescribed decoder has no rows; both give
// -1.
TEST(AnnotationStore, RowIsTheDescribedRowThatHoldsTheClass) {
  DecoderInfo uart;
  uart.Rows = {{"rx-data", "RX data", {0}}, {"rx-bits", "RX bits", {1, 2, 3}}};
  AnnotationStore store;
  // Describe attaches the rows to the id "uart-2" alone, so "uart-1" stays undescribed.
  store.Describe("uart-2", uart);
  store.Append(Make("uart-2", "rx-data", 0, 0, 1, {}));
  store.Append(Make("uart-2", "rx-stop", 3, 1, 2, {}));
  store.Append(Make("uart-2", "rx-warning", 9, 2, 3, {}));  // in no row
  store.Append(Make("uart-1", "rx-data", 0, 3, 4, {}));     // not described
  store.Finish();
  EXPECT_EQ(store.Row(0), 0);
  EXPECT_EQ(store.Row(1), 1);
  EXPECT_EQ(store.Row(2), -1);
  EXPECT_EQ(store.Row(3), -1);
}

// Merged, stores give what appending all of their annotations, renamed, would give: in start
// order, ties part by part, each text and row kept.
TEST(AnnotationStore, MergedStoresAreTheirAnnotationsTogetherInStartOrder) {
  DecoderInfo uart;
  uart.Rows = {{"rx-data", "RX", {0}}, {"rx-warnings", "RX warnings", {1}}};
  AnnotationStore first, second;
  first.Describe("uart", uart);
  second.Describe("uart", uart);
  for (const Annotation& a : std::vector<Annotation>{{"uart", "rx-data", 0, 5, 9, {"41"}},
                                                     {"uart", "rx-warnings", 1, 9, 9, {"Frame error", "FE"}},
                                                     {"uart", "rx-data", 0, 20, 28, {"42"}}})
    first.Append(a);
  for (const Annotation& a : std::vector<Annotation>{{"uart", "rx-data", 0, 0, 4, {"40"}},
                                                     {"uart", "rx-data", 0, 9, 12, {"41"}},
                                                     {"i2c", "start", 0, 30, 30, {"Start", "S"}}})
    second.Append(a);
  first.Finish();
  second.Finish();
  // Each part is a finished store plus a map from its decoder ids to new names; second's i2c is
  // not in its map and keeps its name, as the reference below shows.
  const AnnotationStore merged = AnnotationStore::Merge(
      {{&first, {{"uart", "uart-1"}}}, {&second, {{"uart", "uart-2"}}}});

  // The reference is built the slow way: both parts' annotations are renamed and appended, first
  // part first, then one Finish. Its tie order puts first's warning at 9 before second's data at
  // 9.
  AnnotationStore expected;
  expected.Describe("uart-1", uart);
  expected.Describe("uart-2", uart);
  for (const auto& [store, name] : {std::pair{&first, "uart-1"}, std::pair{&second, "uart-2"}})
    for (std::size_t i = 0; i < store->Size(); ++i) {
      Annotation a = store->ToAnnotation(i);
      if (a.Decoder == "uart") a.Decoder = name;
      expected.Append(a);
    }
  expected.Finish();
  ASSERT_EQ(merged.Size(), expected.Size());
  for (std::size_t i = 0; i < merged.Size(); ++i) {
    EXPECT_EQ(merged.ToAnnotation(i), expected.ToAnnotation(i)) << i;
    EXPECT_EQ(merged.Row(i), expected.Row(i)) << i;
  }
  // Merged index 0 is second's annotation at sample 0, renamed uart-2, with class index 0, which
  // uart's rows put in row 0.
  EXPECT_EQ(merged.Row(0), 0) << "uart-2's rows, as described";
  EXPECT_EQ(merged.DistinctTexts(), expected.DistinctTexts());
}

}  // namespace
}  // namespace kvx::decode
