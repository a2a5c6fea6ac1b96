#pragma once
// Many annotations kept compactly, for a window that shows and searches hundreds of thousands
// of them: per annotation its samples, one index for its decoder and class, and the indexes of
// its texts; each distinct text, decoder name and class id is stored once. Appended as the
// decoders report them; Finish() orders them by start sample (ties keep their arrival order),
// after which index i is the i-th in time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decode/annotation.h"
#include "decode/decoder_info.h"

namespace kvx::decode {

class AnnotationStore {
 public:
  AnnotationStore() = default;
  AnnotationStore(AnnotationStore&&) noexcept = default;
  AnnotationStore& operator=(AnnotationStore&&) noexcept = default;
  AnnotationStore(const AnnotationStore&) = delete;
  AnnotationStore& operator=(const AnnotationStore&) = delete;

  // Makes Row() answer for the annotations of that decoder instance name: the rows of its
  // description. Before or after its annotations arrive.
  void Describe(std::string_view decoder, const DecoderInfo& info);

  void Append(const Annotation& annotation);
  // Orders the annotations by start sample, stably. Appending after it is allowed; call it
  // again then.
  void Finish();

  // One finished store of the annotations of several finished ones, in start order; at one
  // start, part by part in the order given, each in its own order. Each part's decoder names
  // are renamed as its Rename says (the others stay). Without copying a text per annotation.
  struct Part {
    const AnnotationStore* Store = nullptr;
    std::vector<std::pair<std::string, std::string>> Rename;  // name in it, name in the whole
  };
  static AnnotationStore Merge(const std::vector<Part>& parts);

  std::size_t Size() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }
  std::uint64_t Start(std::size_t i) const { return records_[i].Start; }
  std::uint64_t End(std::size_t i) const { return records_[i].End; }  // one past the last sample
  std::string_view Decoder(std::size_t i) const;
  std::string_view Class(std::size_t i) const;
  int ClassIndex(std::size_t i) const;
  std::size_t TextCount(std::size_t i) const;
  std::string_view Text(std::size_t i, std::size_t k) const;  // longest first
  // The index of the annotation row of its decoder that holds its class; -1 when none does, or
  // the decoder was not described.
  int Row(std::size_t i) const;
  Annotation ToAnnotation(std::size_t i) const;

  // The bytes the annotations take besides their texts (and the texts' index), for checking
  // that it stays compact.
  std::size_t RecordBytes() const;
  // The number of distinct texts kept.
  std::size_t DistinctTexts() const { return textStarts_.size(); }

 private:
  // A decoder instance with one of its classes: what most annotations share.
  struct Kind {
    std::uint32_t Decoder = 0;    // into decoders_
    std::uint32_t ClassName = 0;  // into names_
    int ClassIndex = 0;
  };
  struct Record {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    std::uint32_t Kind = 0;     // into kinds_
    std::uint32_t TextsAt = 0;  // its first entry in textIds_; its last is the next one's first
  };
  struct DecoderEntry {
    std::string Name;
    std::vector<AnnotationRow> Rows;
  };

  std::uint32_t InternDecoder(std::string_view name);
  std::uint32_t InternName(std::string_view name);
  std::uint32_t InternText(std::string_view text);
  std::uint32_t TextsEnd(std::size_t i) const;

  std::vector<Record> records_;
  std::vector<std::uint32_t> textIds_;  // the texts of each annotation in turn
  std::vector<Kind> kinds_;
  std::unordered_map<std::uint64_t, std::uint32_t> kindIndex_;  // (decoder, class index)
  std::vector<DecoderEntry> decoders_;
  std::vector<std::string> names_;  // class ids
  // Every distinct text once, one after the other; a text is its start and the next one's.
  std::string textBytes_;
  std::vector<std::uint32_t> textStarts_;
  // A text's hash to its index, equal hashes compared by their bytes (textBytes_ moves as it
  // grows, so no views into it are kept).
  std::unordered_multimap<std::size_t, std::uint32_t> textIndex_;
};

}  // namespace kvx::decode
