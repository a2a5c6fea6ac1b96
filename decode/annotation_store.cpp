/*
 * Keeps annotations as fixed-size records that point, by index, into shared tables of decoder
 * entries, (decoder, class) kinds, class names and interned texts. Append interns whatever is new
 * and adds one record plus its text ids. Finish reorders records and text ids together into start
 * order, and Merge re-interns several parts' tables into a fresh store and interleaves their
 * records by start. A record's texts run from its TextsAt to the next record's TextsAt, so
 * records_ and textIds_ are only ever extended or rebuilt in step. Accessors resolve an index
 * through these tables and return views into storage the store owns.
 */
#include "decode/annotation_store.h"

#include <algorithm>
#include <numeric>

namespace kvx::decode {

// Interns the name, so an entry made here is the one a later Append of that decoder finds;
// describing again replaces the rows.
void AnnotationStore::Describe(std::string_view decoder, const DecoderInfo& info) {
  decoders_[InternDecoder(decoder)].Rows = info.Rows;
}

std::uint32_t AnnotationStore::InternDecoder(std::string_view name) {
  // A run has a handful of decoders: a search is cheaper than a map.
  for (std::size_t d = 0; d < decoders_.size(); ++d)
    if (decoders_[d].Name == name) return static_cast<std::uint32_t>(d);
  decoders_.push_back({std::string(name), {}});
  return static_cast<std::uint32_t>(decoders_.size() - 1);
}

std::uint32_t AnnotationStore::InternName(std::string_view name) {
  for (std::size_t n = 0; n < names_.size(); ++n)
    if (names_[n] == name) return static_cast<std::uint32_t>(n);
  names_.emplace_back(name);
  return static_cast<std::uint32_t>(names_.size() - 1);
}

// Equal hashes are only candidates. Each one is confirmed by comparing its bytes, read between its
// start and the next text's start, or the end of textBytes_.
std::uint32_t AnnotationStore::InternText(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  const auto [first, last] = textIndex_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const std::uint32_t id = it->second;
    const std::uint32_t end = id + 1 < textStarts_.size()
                                  ? textStarts_[id + 1]
                                  : static_cast<std::uint32_t>(textBytes_.size());
    if (std::string_view(textBytes_).substr(textStarts_[id], end - textStarts_[id]) == text)
      return id;
  }
  // A new text's start is recorded before its bytes are appended; an empty text adds a start but
  // no bytes.
  const auto id = static_cast<std::uint32_t>(textStarts_.size());
  textStarts_.push_back(static_cast<std::uint32_t>(textBytes_.size()));
  textBytes_.append(text);
  textIndex_.emplace(hash, id);
  return id;
}

void AnnotationStore::Append(const Annotation& annotation) {
  const std::uint32_t decoder = InternDecoder(annotation.Decoder);
  // Packs the decoder id above the class index. A negative index is kept as its 32-bit pattern, so
  // every int index stays distinct.
  const std::uint64_t key =
      (std::uint64_t{decoder} << 32) | static_cast<std::uint32_t>(annotation.ClassIndex);
  auto kind = kindIndex_.find(key);
  if (kind == kindIndex_.end()) {
    // The class name comes from the first annotation of that (decoder, class index); later ones
    // reuse it whatever their Class says.
    kinds_.push_back({decoder, InternName(annotation.Class), annotation.ClassIndex});
    kind = kindIndex_.emplace(key, static_cast<std::uint32_t>(kinds_.size() - 1)).first;
  }
  // TextsAt is taken before this record's texts are added, so they end where the next record's
  // texts begin.
  records_.push_back({annotation.StartSample, annotation.EndSample, kind->second,
                      static_cast<std::uint32_t>(textIds_.size())});
  for (const std::string& text : annotation.Texts) textIds_.push_back(InternText(text));
}

void AnnotationStore::Finish() {
  // The common case of in-order arrival costs one scan and no copying.
  if (std::ranges::is_sorted(records_, {}, &Record::Start)) return;
  std::vector<std::uint32_t> order(records_.size());
  std::iota(order.begin(), order.end(), 0u);
  // Sorting a permutation, rather than the records, keeps each record's old TextsAt reachable. The
  // sort is stable, so equal starts keep their arrival order.
  std::ranges::stable_sort(order, {}, [&](std::uint32_t i) { return records_[i].Start; });
  std::vector<Record> records;
  records.reserve(records_.size());
  std::vector<std::uint32_t> textIds;
  textIds.reserve(textIds_.size());
  // TextsEnd(i) still reads the old records_, which is why records_ is replaced only after this
  // loop.
  for (const std::uint32_t i : order) {
    Record record = records_[i];
    record.TextsAt = static_cast<std::uint32_t>(textIds.size());
    textIds.insert(textIds.end(), textIds_.begin() + records_[i].TextsAt,
                   textIds_.begin() + TextsEnd(i));
    records.push_back(record);
  }
  records_ = std::move(records);
  textIds_ = std::move(textIds);
}

AnnotationStore AnnotationStore::Merge(const std::vector<Part>& parts) {
  AnnotationStore whole;
  // Each part's kinds and texts as the whole numbers them.
  std::vector<std::vector<std::uint32_t>> kinds(parts.size()), texts(parts.size());
  std::size_t records = 0, textIds = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const AnnotationStore& part = *parts[p].Store;
    // The first pair naming it wins, and unlisted names pass unchanged. Parts renamed to one name
    // share one decoder entry, and the last part's rows are kept.
    const auto renamed = [&](const std::string& name) {
      for (const auto& [from, to] : parts[p].Rename)
        if (from == name) return to;
      return name;
    };
    for (const DecoderEntry& decoder : part.decoders_)
      whole.decoders_[whole.InternDecoder(renamed(decoder.Name))].Rows = decoder.Rows;
    for (const Kind& kind : part.kinds_) {
      const std::uint32_t decoder = whole.InternDecoder(renamed(part.decoders_[kind.Decoder].Name));
      const std::uint64_t key =
          (std::uint64_t{decoder} << 32) | static_cast<std::uint32_t>(kind.ClassIndex);
      auto found = whole.kindIndex_.find(key);
      if (found == whole.kindIndex_.end()) {
        whole.kinds_.push_back(
            {decoder, whole.InternName(part.names_[kind.ClassName]), kind.ClassIndex});
        found = whole.kindIndex_.emplace(key, static_cast<std::uint32_t>(whole.kinds_.size() - 1))
                    .first;
      }
      // kinds[p] is aligned with part.kinds_, so a record's Kind indexes it directly; texts[p]
      // does the same for text ids.
      kinds[p].push_back(found->second);
    }
    // Every text the part keeps is interned into the whole once here, so merged records copy ids,
    // not strings.
    for (std::uint32_t t = 0; t < part.textStarts_.size(); ++t) {
      const std::uint32_t end = t + 1 < part.textStarts_.size()
                                    ? part.textStarts_[t + 1]
                                    : static_cast<std::uint32_t>(part.textBytes_.size());
      texts[p].push_back(
          whole.InternText(std::string_view(part.textBytes_)
                               .substr(part.textStarts_[t], end - part.textStarts_[t])));
    }
    records += part.records_.size();
    textIds += part.textIds_.size();
  }
  whole.records_.reserve(records);
  whole.textIds_.reserve(textIds);
  // Part by part from the earliest start; a handful of parts: a look at each is cheap.
  std::vector<std::size_t> next(parts.size(), 0);
  // Merges parts already in start order, as Finish leaves them: each step takes the part whose
  // next record starts first, scanning all parts. The strict < keeps the lower part on ties, so
  // with starts A [5, 9] and B [5, 7] the order is A5, B5, B7, A9.
  for (std::size_t left = records; left > 0; --left) {
    std::size_t from = parts.size();
    for (std::size_t p = 0; p < parts.size(); ++p)
      if (next[p] < parts[p].Store->records_.size() &&
          (from == parts.size() ||
           parts[p].Store->records_[next[p]].Start < parts[from].Store->records_[next[from]].Start))
        from = p;
    const AnnotationStore& part = *parts[from].Store;
    const std::size_t i = next[from]++;
    const Record& record = part.records_[i];
    whole.records_.push_back({record.Start, record.End, kinds[from][record.Kind],
                              static_cast<std::uint32_t>(whole.textIds_.size())});
    for (std::uint32_t k = record.TextsAt; k < part.TextsEnd(i); ++k)
      whole.textIds_.push_back(texts[from][part.textIds_[k]]);
  }
  return whole;
}

// The last record's texts run to the end of textIds_.
std::uint32_t AnnotationStore::TextsEnd(std::size_t i) const {
  return i + 1 < records_.size() ? records_[i + 1].TextsAt
                                 : static_cast<std::uint32_t>(textIds_.size());
}

std::string_view AnnotationStore::Decoder(std::size_t i) const {
  return decoders_[kinds_[records_[i].Kind].Decoder].Name;
}

std::string_view AnnotationStore::Class(std::size_t i) const {
  return names_[kinds_[records_[i].Kind].ClassName];
}

int AnnotationStore::ClassIndex(std::size_t i) const { return kinds_[records_[i].Kind].ClassIndex; }

std::size_t AnnotationStore::TextCount(std::size_t i) const {
  return TextsEnd(i) - records_[i].TextsAt;
}

// k must be below TextCount(i).
std::string_view AnnotationStore::Text(std::size_t i, std::size_t k) const {
  const std::uint32_t id = textIds_[records_[i].TextsAt + k];
  const std::uint32_t end = id + 1 < textStarts_.size()
                                ? textStarts_[id + 1]
                                : static_cast<std::uint32_t>(textBytes_.size());
  return std::string_view(textBytes_).substr(textStarts_[id], end - textStarts_[id]);
}

// The first row whose class list holds the class index wins. An undescribed decoder's entry has no
// rows, giving -1.
int AnnotationStore::Row(std::size_t i) const {
  const Kind& kind = kinds_[records_[i].Kind];
  const std::vector<AnnotationRow>& rows = decoders_[kind.Decoder].Rows;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (std::ranges::count(rows[r].Classes, kind.ClassIndex) > 0) return static_cast<int>(r);
  return -1;
}

Annotation AnnotationStore::ToAnnotation(std::size_t i) const {
  Annotation annotation;
  annotation.Decoder = Decoder(i);
  annotation.Class = Class(i);
  annotation.ClassIndex = ClassIndex(i);
  annotation.StartSample = Start(i);
  annotation.EndSample = End(i);
  for (std::size_t k = 0; k < TextCount(i); ++k) annotation.Texts.emplace_back(Text(i, k));
  return annotation;
}

// Counts capacities, so reserved but unused space is included. Names, decoder entries, text bytes,
// text starts and both hash maps are left out.
std::size_t AnnotationStore::RecordBytes() const {
  return records_.capacity() * sizeof(Record) + textIds_.capacity() * sizeof(std::uint32_t) +
         kinds_.capacity() * sizeof(Kind);
}

}  // namespace kvx::decode
