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

// What one decoder instance of the session reports under: its name in the output, its stack,
// and the classes kept of it.
struct Reporter {
  std::string Name;
  std::size_t Stack = 0;
  std::set<int> Classes;  // empty: all of them
};

// An annotation with the stack it came from, so that the merged output has one order however
// the stacks' threads interleave.
struct Collected {
  std::size_t Stack = 0;
  Annotation Item;
};

// Where the library's callbacks put what the decoders report. They run on the library's own
// decoder threads, one per stack, hence the lock; the reporters are set before the session
// starts and only read after.
struct Collector {
  std::mutex Mutex;
  std::map<const srd_decoder_inst*, Reporter> Reporters;  // only those with classes to keep
  std::vector<Collected> Annotations;
};

void Collect(srd_proto_data* data, void* collectorData) {
  auto& collector = *static_cast<Collector*>(collectorData);
  const srd_decoder& decoder = *data->pdo->di->decoder;
  const auto& reported = *static_cast<const srd_proto_data_annotation*>(data->data);
  const auto reporter = collector.Reporters.find(data->pdo->di);
  if (reporter == collector.Reporters.end() ||
      (!reporter->second.Classes.empty() && !reporter->second.Classes.contains(reported.ann_class)))
    return;
  Annotation annotation;
  annotation.Decoder = reporter->second.Name;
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
  collector.Annotations.push_back({reporter->second.Stack, std::move(annotation)});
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

// The classes kept of a decoder of that id; nullopt when none are.
std::optional<std::set<int>> KeptClasses(const ClassFilter& keep, const std::string& id) {
  if (keep.empty()) return std::set<int>{};
  const auto kept = keep.find(id);
  if (kept == keep.end()) return std::nullopt;
  return std::set<int>(kept->second.begin(), kept->second.end());
}

// Sets one stack up in the session. Under the lock.
std::optional<DecodeError> AddStack(srd_session* session, const DecoderStack& stack,
                                    std::size_t stackIndex, const std::vector<std::string>& names,
                                    const ClassFilter& keep, Collector& collector) {
  srd_decoder_inst* below = nullptr;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const StackedDecoder& entry = stack[i];
    const HashTable options = VariantTable();
    for (const auto& [id, value] : entry.Options) Insert(options.get(), id, VariantOf(value));
    srd_decoder_inst* instance = srd_inst_new(session, entry.Id.c_str(), options.get());
    if (instance == nullptr) return EngineFailure("cannot set up " + entry.Id, SRD_ERR);
    if (std::optional<std::set<int>> classes = KeptClasses(keep, entry.Id))
      collector.Reporters[instance] = {names[i], stackIndex, std::move(*classes)};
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
  return std::nullopt;
}

// Sets every stack up in a new session and starts it; the stacks all take the same samples.
// Under the lock.
std::optional<DecodeError> StartSession(srd_session* session, const DecodeRequest& request,
                                        std::uint64_t rateHz, Collector& collector) {
  const std::vector<std::vector<std::string>> names = InstanceNames(request);
  for (std::size_t s = 0; s < request.Stacks.size(); ++s)
    if (std::optional<DecodeError> error =
            AddStack(session, request.Stacks[s], s, names[s], request.Keep, collector))
      return error;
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
  std::vector<StackInfo> decoders;
  for (const DecoderStack& stack : request.Stacks) {
    StackInfo& infos = decoders.emplace_back();
    for (const StackedDecoder& entry : stack) {
      std::optional<DecoderInfo> info = FindDecoder(entry.Id);
      if (!info) return fail(NoDecoderError(entry.Id));
      infos.push_back(std::move(*info));
    }
  }
  if (std::optional<DecodeError> error = CheckRequest(request, decoders)) return fail(*error);

  Collector collector;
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
  // A decoder stacked on another fails inside the lower one's output call, which only logs it
  // and goes on, so the send never says so: the log does.
  if (std::string why = detail::FirstEngineError(); !why.empty())
    return fail({ErrorKind::Engine, "the decoder failed: " + why});
  // By start sample; at the same start, stack by stack, each stack's in the order reported.
  std::ranges::stable_sort(collector.Annotations, {}, [](const Collected& c) {
    return std::pair(c.Item.StartSample, c.Stack);
  });
  result.Annotations.reserve(collector.Annotations.size());
  for (Collected& c : collector.Annotations) result.Annotations.push_back(std::move(c.Item));
  return result;
}

}  // namespace kvx::decode
