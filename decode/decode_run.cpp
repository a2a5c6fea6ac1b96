#include "decode/decode_run.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ranges>
#include <set>

#include "decode/engine.h"
#include "decode/engine_lock.h"
#include "settings/capture_settings.h"

namespace kvx::decode {

namespace {

using detail::LockEngine;

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// Where the library's callbacks put what the decoders report. They run on the library's own
// decoder threads, hence the lock.
struct Collector {
  std::mutex Mutex;
  // Per decoder id, which classes to keep; an empty set keeps them all.
  std::map<std::string, std::set<int>> Keep;
  std::vector<Annotation> Annotations;
};

void Collect(srd_proto_data* data, void* collectorData) {
  auto& collector = *static_cast<Collector*>(collectorData);
  const srd_decoder& decoder = *data->pdo->di->decoder;
  const auto& reported = *static_cast<const srd_proto_data_annotation*>(data->data);
  const auto kept = collector.Keep.find(decoder.id);
  if (kept == collector.Keep.end() ||
      (!kept->second.empty() && !kept->second.contains(reported.ann_class)))
    return;
  Annotation annotation;
  annotation.Decoder = decoder.id;
  const auto* pair = static_cast<char* const*>(
      g_slist_nth_data(decoder.annotations, static_cast<guint>(reported.ann_class)));
  annotation.Class = pair != nullptr && pair[0] != nullptr ? pair[0] : "";
  annotation.ClassIndex = reported.ann_class;
  annotation.StartSample = data->start_sample;
  annotation.EndSample = data->end_sample;
  for (char** text = reported.ann_text; text != nullptr && *text != nullptr; ++text)
    annotation.Texts.emplace_back(*text);
  std::ranges::stable_sort(annotation.Texts, std::ranges::greater{}, &std::string::size);
  const std::lock_guard guard(collector.Mutex);
  collector.Annotations.push_back(std::move(annotation));
}

struct HashTableFree {
  void operator()(GHashTable* table) const { g_hash_table_destroy(table); }
};
using HashTable = std::unique_ptr<GHashTable, HashTableFree>;

HashTable VariantTable() {
  return HashTable(g_hash_table_new_full(g_str_hash, g_str_equal, g_free,
                                         reinterpret_cast<GDestroyNotify>(g_variant_unref)));
}

void Insert(GHashTable* table, const std::string& key, GVariant* value) {
  g_hash_table_insert(table, g_strdup(key.c_str()), g_variant_ref_sink(value));
}

GVariant* VariantOf(const OptionValue& value) {
  if (const auto* text = std::get_if<std::string>(&value))
    return g_variant_new_string(text->c_str());
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return g_variant_new_int64(*integer);
  return g_variant_new_double(std::get<double>(value));
}

// A session of the library; destroyed, under the lock, with its decoder instances and threads.
struct SessionFree {
  void operator()(srd_session* session) const {
    const auto lock = LockEngine();
    srd_session_destroy(session);
  }
};
using Session = std::unique_ptr<srd_session, SessionFree>;

DecodeError EngineFailure(const std::string& what, int code) {
  std::string why = detail::FirstEngineError();
  if (why.empty()) why = srd_strerror(code);
  return {ErrorKind::Engine, what + ": " + why};
}

// Sets the stack up in a new session and starts it. Under the lock.
std::optional<DecodeError> StartSession(srd_session* session, const DecodeRequest& request,
                                        std::uint64_t rateHz, Collector& collector) {
  srd_decoder_inst* below = nullptr;
  for (const StackedDecoder& entry : request.Stack) {
    const HashTable options = VariantTable();
    for (const auto& [id, value] : entry.Options) Insert(options.get(), id, VariantOf(value));
    srd_decoder_inst* instance = srd_inst_new(session, entry.Id.c_str(), options.get());
    if (instance == nullptr) return EngineFailure("cannot set up " + entry.Id, SRD_ERR);
    if (!entry.Channels.empty()) {
      // The library numbers channels by their bit in a sample: channel 1 is bit 7.
      const HashTable channels = VariantTable();
      for (const auto& [id, channel] : entry.Channels)
        Insert(channels.get(), id, g_variant_new_int32(kChannels - 1 - channel));
      if (const int code = srd_inst_channel_set_all(instance, channels.get()); code != SRD_OK)
        return EngineFailure("cannot assign the channels of " + entry.Id, code);
    }
    if (below != nullptr)
      if (const int code = srd_inst_stack(session, below, instance); code != SRD_OK)
        return EngineFailure("cannot stack " + entry.Id, code);
    below = instance;
  }
  // The decoders take the sample rate as they are told it, which needs them in place.
  if (const int code =
          srd_session_metadata_set(session, SRD_CONF_SAMPLERATE, g_variant_new_uint64(rateHz));
      code != SRD_OK)
    return EngineFailure("the decoder refused the sample rate", code);
  srd_pd_output_callback_add(session, SRD_OUTPUT_ANN, Collect, &collector);
  if (const int code = srd_session_start(session); code != SRD_OK)
    return EngineFailure("the decoder did not start", code);
  return std::nullopt;
}

std::map<std::string, std::set<int>> KeptClasses(const DecodeRequest& request) {
  std::map<std::string, std::set<int>> keep;
  if (request.Keep.empty()) keep[request.Stack.back().Id] = {};
  for (const auto& [id, classes] : request.Keep) keep[id] = {classes.begin(), classes.end()};
  return keep;
}

}  // namespace

std::optional<std::uint64_t> SampleRateHz(std::uint32_t frequencyIndex) {
  const std::optional<std::uint32_t> period = SamplePeriodNs(frequencyIndex);
  if (!period) return std::nullopt;
  return kNanosecondsPerSecond / *period;
}

DecodeResult RunDecode(const DecodeRequest& request, std::span<const Sample> samples,
                       std::uint32_t frequencyIndex, std::stop_token stop,
                       const ProgressListener& progress) {
  DecodeResult result;
  const auto fail = [&result](DecodeError error) {
    result.Error = std::move(error);
    result.Annotations.clear();
    return std::move(result);
  };
  const std::optional<std::uint64_t> rate = SampleRateHz(frequencyIndex);
  if (!rate)
    return fail({ErrorKind::NoTimeBase,
                 "the capture's frequency index " + std::to_string(frequencyIndex) +
                     " is none of the four known ones, so its samples have no time base"});
  if (std::string why = StartEngine(); !why.empty()) return fail({ErrorKind::Engine, why});
  std::vector<DecoderInfo> decoders;
  for (const StackedDecoder& entry : request.Stack) {
    std::optional<DecoderInfo> info = FindDecoder(entry.Id);
    if (!info) return fail({ErrorKind::Usage, UnknownDecoderText(entry.Id, DecoderIds())});
    decoders.push_back(std::move(*info));
  }
  if (std::optional<DecodeError> error = CheckRequest(request, decoders)) return fail(*error);

  Collector collector;
  collector.Keep = KeptClasses(request);
  Session session;
  {
    const auto lock = LockEngine();
    detail::ClearEngineErrors();
    srd_session* created = nullptr;
    if (const int code = srd_session_new(&created); code != SRD_OK)
      return fail(EngineFailure("cannot open a decoder session", code));
    session.reset(created);
    if (std::optional<DecodeError> error = StartSession(created, request, *rate, collector))
      return fail(*error);  // the lock goes before the session, whose end takes it again
  }
  for (std::size_t done = 0; done < samples.size();) {
    if (stop.stop_requested()) {
      result.Cancelled = true;
      result.Annotations.clear();
      return result;
    }
    const std::size_t count = std::min(kChunkSamples, samples.size() - done);
    int code = SRD_OK;
    {
      const auto lock = LockEngine();
      detail::ClearEngineErrors();
      code = srd_session_send(session.get(), done, done + count, samples.data() + done, count, 1);
    }
    if (code != SRD_OK) {
      // A decoder's thread logs its exception after it has let the send return; ending the
      // session joins that thread, so the message is in by then.
      session.reset();
      return fail(EngineFailure("the decoder failed", code));
    }
    done += count;
    if (progress) progress(done, samples.size());
  }
  session.reset();  // joins the decoder threads: nothing is reported after this
  result.Annotations = std::move(collector.Annotations);
  std::ranges::stable_sort(result.Annotations, {}, &Annotation::StartSample);
  return result;
}

}  // namespace kvx::decode
