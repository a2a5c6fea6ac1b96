#include "decode/decode_run.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <ranges>
#include <set>

#include "decode/decoder_failure.h"
#include "decode/engine.h"
#include "decode/engine_lock.h"
#include "decode/python_lock.h"
#include "settings/capture_settings.h"

namespace kvx::decode {

namespace {

using detail::LockEngine;
using detail::PythonLock;

// The library names each instance by an id it is given; these ids are unique in the process,
// so that a message the library logs, from whichever run, names the instance it is about.
std::atomic<std::uint64_t> nextInstanceSerial{1};

// One decoder of a stack, as the run knows it.
struct Instance {
  std::string Name;       // as its annotations carry it
  std::string LibraryId;  // uart@17
  std::size_t Stack = 0;
  std::size_t Level = 0;  // 0: the bottom of its stack, reading the samples
  bool Kept = false;      // the class filter keeps some of its classes...
  std::set<int> Classes;  // ... these, or all when empty
  const StackedDecoder* Entry = nullptr;
  const DecoderInfo* Info = nullptr;
  srd_decoder_inst* Handle = nullptr;
  bool Cut = false;       // it, or a decoder below it, failed: nothing more of it is kept
  bool Reported = false;  // it reported an annotation
  std::optional<DecoderFailure> Failure;
};

using StackSink = std::function<void(std::size_t stack, const Annotation&)>;

// What the library's callbacks share with the run. They come on the decoders' own threads (one
// per stack), hence the lock.
struct Run {
  // Recursive: a sink may ask the run to stop (korvex-cli when its output fails), and the stop
  // takes this lock on the thread that asks, which is then inside Collect.
  std::recursive_mutex Mutex;
  std::vector<Instance> Instances;  // its size fixed before any decoder runs
  std::map<const srd_decoder_inst*, Instance*> ByHandle;
  std::vector<srd_decoder_inst*> Bottoms;  // of the stacks that started
  std::vector<std::uint64_t> Reached;      // per stack: the sample its bottom decoder had reached
  const StackSink* Sink = nullptr;
  std::size_t MaxAnnotations = 0;
  const std::function<bool()>* MayKeep = nullptr;
  std::size_t Count = 0;
  bool Starting = true;  // the decoders are being set up and started, nothing decoded yet
  bool Ending = false;   // stopped or bounded: nothing more is handed over
  bool Bounded = false;
};

// Ends the decode of each started stack at its bottom decoder's next wait for samples: the
// library's own request to terminate, without waiting for the thread. Under the run's lock.
// The flag is set without the instance's own lock, which its thread may hold while it waits
// for the interpreter: a wake-up this misses is given again when the session ends.
void EndDecoders(Run& run) {
  for (srd_decoder_inst* bottom : run.Bottoms) {
    g_atomic_int_set(&bottom->want_wait_terminate, TRUE);
    g_cond_signal(&bottom->got_new_samples_cond);
  }
}

// Records the first failure of an instance and cuts it and the decoders above it. Under the
// run's lock.
void RecordFailure(Run& run, Instance& instance, std::string reason, bool atStart) {
  if (instance.Failure || run.Ending) return;
  DecoderFailure failure{instance.Name, atStart ? 0 : run.Reached[instance.Stack], "", atStart};
  // Failing before it reported anything, with an option at zero, is not starting with it.
  if (std::optional<std::string> zero = (atStart || !instance.Reported)
                                            ? ZeroOptionText(*instance.Entry, *instance.Info)
                                            : std::nullopt) {
    failure.Reason = std::move(*zero);
    failure.AtStart = true;
    failure.Sample = 0;
  } else {
    failure.Reason = atStart ? "does not start: " + reason : std::move(reason);
  }
  instance.Failure = std::move(failure);
  for (Instance& other : run.Instances)
    if (other.Stack == instance.Stack && other.Level >= instance.Level) other.Cut = true;
}

// Hears the library's error messages; those naming an instance of this run are its failures.
// On the thread that logs: a decoder's own thread when it fails while decoding, which is the
// only thread that moves its stack's position.
void HearMessage(Run& run, const std::string& message) {
  for (Instance& instance : run.Instances) {
    std::optional<std::string> reason = InstanceReason(message, instance.LibraryId);
    if (!reason) continue;
    const std::lock_guard guard(run.Mutex);
    if (!run.Starting) {
      const srd_decoder_inst* bottom = nullptr;
      for (const Instance& other : run.Instances)
        if (other.Stack == instance.Stack && other.Level == 0) bottom = other.Handle;
      if (bottom != nullptr) run.Reached[instance.Stack] = bottom->abs_cur_samplenum;
    }
    RecordFailure(run, instance, std::move(*reason), run.Starting);
    return;
  }
}

void Collect(srd_proto_data* data, void* runData) {
  Run& run = *static_cast<Run*>(runData);
  const auto& reported = *static_cast<const srd_proto_data_annotation*>(data->data);
  const std::lock_guard guard(run.Mutex);
  if (run.Ending) return;
  const auto found = run.ByHandle.find(data->pdo->di);
  if (found == run.ByHandle.end()) return;
  Instance& instance = *found->second;
  instance.Reported = true;
  if (instance.Cut || !instance.Kept ||
      (!instance.Classes.empty() && !instance.Classes.contains(reported.ann_class)))
    return;
  const srd_decoder& decoder = *data->pdo->di->decoder;
  Annotation annotation;
  annotation.Decoder = instance.Name;
  const auto* pair = static_cast<char* const*>(
      g_slist_nth_data(decoder.annotations, static_cast<guint>(reported.ann_class)));
  annotation.Class = pair != nullptr && pair[0] != nullptr ? pair[0] : "";
  annotation.ClassIndex = reported.ann_class;
  annotation.StartSample = data->start_sample;
  annotation.EndSample = data->end_sample;
  for (char** text = reported.ann_text; text != nullptr && *text != nullptr; ++text)
    annotation.Texts.emplace_back(*text);
  std::ranges::stable_sort(annotation.Texts, std::ranges::greater{}, &std::string::size);
  if (run.MayKeep != nullptr && *run.MayKeep && !(*run.MayKeep)()) {
    run.Ending = true;
    run.Bounded = true;
    EndDecoders(run);
    return;
  }
  (*run.Sink)(instance.Stack, annotation);
  if (++run.Count == run.MaxAnnotations) {
    run.Ending = true;
    run.Bounded = true;
    EndDecoders(run);
  }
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

// A session of the library, one per stack. Destroying it joins its decoder thread first, with
// no lock held (the thread may need the interpreter to end), then frees it under both locks.
struct SessionFree {
  void operator()(srd_session* session) const {
    srd_session_terminate_reset(session);
    const auto lock = LockEngine();
    const PythonLock python;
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

// Makes the instances of one stack in a new session. Under both locks. An error here is the
// request's or the library's: nothing runs.
std::optional<DecodeError> BuildStack(srd_session* session, std::span<Instance> stack) {
  srd_decoder_inst* below = nullptr;
  for (Instance& instance : stack) {
    const StackedDecoder& entry = *instance.Entry;
    // The library takes the instance's id out of the options as a plain string, the options
    // themselves as variants: the table owns neither, they are freed here after.
    const HashTable options(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr));
    std::vector<GVariant*> values;
    for (const auto& [id, value] : entry.Options) {
      values.push_back(g_variant_ref_sink(VariantOf(value)));
      g_hash_table_insert(options.get(), g_strdup(id.c_str()), values.back());
    }
    g_hash_table_insert(options.get(), g_strdup("id"), instance.LibraryId.data());
    srd_decoder_inst* handle = srd_inst_new(session, entry.Id.c_str(), options.get());
    for (GVariant* value : values) g_variant_unref(value);
    if (handle == nullptr) return EngineFailure("cannot set up " + entry.Id, SRD_ERR);
    instance.Handle = handle;
    if (!entry.Channels.empty()) {
      // The library numbers channels by their bit in a sample: channel 1 is bit 7.
      const HashTable channels = VariantTable();
      for (const auto& [id, channel] : entry.Channels)
        Insert(channels.get(), id, g_variant_new_int32(kChannels - 1 - channel));
      if (const int code = srd_inst_channel_set_all(handle, channels.get()); code != SRD_OK)
        return EngineFailure("cannot assign the channels of " + entry.Id, code);
    }
    if (below != nullptr)
      if (const int code = srd_inst_stack(session, below, handle); code != SRD_OK)
        return EngineFailure("cannot stack " + entry.Id, code);
    below = handle;
  }
  return std::nullopt;
}

// Gives a built stack its sample rate and starts it; false when a decoder does not start,
// which is that stack's failure, recorded. Under both locks.
bool StartStack(srd_session* session, std::span<Instance> stack, std::uint64_t rateHz, Run& run) {
  // The decoders take the sample rate as they are told it, which needs them in place.
  int code = srd_session_metadata_set(session, SRD_CONF_SAMPLERATE, g_variant_new_uint64(rateHz));
  if (code == SRD_OK) {
    srd_pd_output_callback_add(session, SRD_OUTPUT_ANN, Collect, &run);
    code = srd_session_start(session);
  }
  if (code == SRD_OK) return true;
  // The listener took the message naming the instance; this is for a start that failed without
  // one. The log's lock is taken before the run's, as the listener takes them.
  const std::string why = detail::FirstEngineError();
  const std::lock_guard guard(run.Mutex);
  if (std::ranges::none_of(stack, [](const Instance& i) { return i.Failure.has_value(); }))
    RecordFailure(run, stack.front(), why.empty() ? std::string(srd_strerror(code)) : why, true);
  return false;
}

struct ListenerRemoval {
  void operator()(const int* id) const {
    detail::RemoveEngineMessageListener(*id);
    delete id;
  }
};

RunOutcome RunStacks(const DecodeRequest& request, std::span<const Sample> samples,
                     std::uint32_t frequencyIndex, const StackSink& sink,
                     const RunControl& control) {
  RunOutcome outcome;
  const std::optional<std::uint64_t> rate = SampleRateHz(frequencyIndex);
  if (!rate) {
    outcome.Error = {ErrorKind::NoTimeBase,
                     "the capture's frequency index " + std::to_string(frequencyIndex) +
                         " is none of the four known ones, so its samples have no time base"};
    return outcome;
  }
  if (std::string why = StartEngine(); !why.empty()) {
    outcome.Error = {ErrorKind::Engine, why};
    return outcome;
  }
  std::vector<StackInfo> decoders;
  for (const DecoderStack& stack : request.Stacks) {
    StackInfo& infos = decoders.emplace_back();
    for (const StackedDecoder& entry : stack) {
      std::optional<DecoderInfo> info = FindDecoder(entry.Id);
      if (!info) {
        outcome.Error = NoDecoderError(entry.Id);
        return outcome;
      }
      infos.push_back(std::move(*info));
    }
  }
  if (std::optional<DecodeError> error = CheckRequest(request, decoders)) {
    outcome.Error = std::move(error);
    return outcome;
  }

  Run run;
  run.Sink = &sink;
  run.MaxAnnotations = control.MaxAnnotations;
  run.MayKeep = &control.MayKeep;
  run.Reached.assign(request.Stacks.size(), 0);
  const std::vector<std::vector<std::string>> names = InstanceNames(request);
  std::vector<std::size_t> firstOfStack;
  for (std::size_t s = 0; s < request.Stacks.size(); ++s) {
    firstOfStack.push_back(run.Instances.size());
    for (std::size_t i = 0; i < request.Stacks[s].size(); ++i) {
      Instance& instance = run.Instances.emplace_back();
      instance.Name = names[s][i];
      instance.LibraryId = request.Stacks[s][i].Id + "@" + std::to_string(nextInstanceSerial++);
      instance.Stack = s;
      instance.Level = i;
      instance.Entry = &request.Stacks[s][i];
      instance.Info = &decoders[s][i];
      if (std::optional<std::set<int>> classes = KeptClasses(request.Keep, instance.Entry->Id)) {
        instance.Kept = true;
        instance.Classes = std::move(*classes);
      }
    }
  }
  firstOfStack.push_back(run.Instances.size());
  const auto stackOf = [&](std::size_t s) {
    return std::span(run.Instances).subspan(firstOfStack[s], firstOfStack[s + 1] - firstOfStack[s]);
  };

  const std::unique_ptr<const int, ListenerRemoval> listener(new int(
      detail::AddEngineMessageListener([&run](const std::string& m) { HearMessage(run, m); })));
  // Declared before the sessions, so that it is gone (and no longer running) before they are.
  std::optional<std::stop_callback<std::function<void()>>> onStop;
  onStop.emplace(control.Stop, std::function<void()>([&run] {
                   const std::lock_guard guard(run.Mutex);
                   run.Ending = true;
                   EndDecoders(run);
                 }));
  std::vector<Session> sessions(request.Stacks.size());
  std::vector<bool> live(request.Stacks.size(), false);
  std::vector<int> ended(request.Stacks.size(), SRD_OK);
  {
    const auto lock = LockEngine();
    const PythonLock python;
    detail::ClearEngineErrors();
    for (std::size_t s = 0; s < request.Stacks.size(); ++s) {
      srd_session* created = nullptr;
      if (const int code = srd_session_new(&created); code != SRD_OK) {
        outcome.Error = EngineFailure("cannot open a decoder session", code);
        break;
      }
      sessions[s].reset(created);
      if (std::optional<DecodeError> error = BuildStack(created, stackOf(s))) {
        outcome.Error = std::move(error);
        break;
      }
    }
    if (!outcome.Error) {
      const std::lock_guard guard(run.Mutex);
      for (Instance& instance : run.Instances) run.ByHandle[instance.Handle] = &instance;
    }
    for (std::size_t s = 0; s < request.Stacks.size() && !outcome.Error; ++s) {
      std::span<Instance> stack = stackOf(s);
      detail::ClearEngineErrors();
      live[s] = StartStack(sessions[s].get(), stack, *rate, run);
      // A decoder higher up that does not start costs only itself and the decoders above it:
      // the stack below it is set up again without them.
      while (!live[s]) {
        const auto failed = std::ranges::find_if(
            stack, [](const Instance& instance) { return instance.Failure.has_value(); });
        if (failed == stack.begin() || failed == stack.end()) break;
        stack = stack.first(static_cast<std::size_t>(failed - stack.begin()));
        {
          const std::lock_guard guard(run.Mutex);
          for (Instance& instance : stackOf(s)) run.ByHandle.erase(instance.Handle);
        }
        // No decoder thread runs yet, and both locks are held here.
        srd_session* old = sessions[s].release();
        srd_session_terminate_reset(old);
        srd_session_destroy(old);
        for (Instance& instance : stackOf(s)) instance.Handle = nullptr;
        srd_session* created = nullptr;
        if (const int code = srd_session_new(&created); code != SRD_OK) {
          outcome.Error = EngineFailure("cannot open a decoder session", code);
          break;
        }
        sessions[s].reset(created);
        if (std::optional<DecodeError> error = BuildStack(created, stack)) {
          outcome.Error = std::move(error);
          break;
        }
        {
          const std::lock_guard guard(run.Mutex);
          for (Instance& instance : stack) run.ByHandle[instance.Handle] = &instance;
        }
        detail::ClearEngineErrors();
        live[s] = StartStack(created, stack, *rate, run);
      }
      if (live[s]) {
        const std::lock_guard guard(run.Mutex);
        run.Bottoms.push_back(stackOf(s).front().Handle);
        if (run.Ending) EndDecoders(run);
      }
    }
    const std::lock_guard guard(run.Mutex);
    run.Starting = false;
  }
  if (outcome.Error) {
    onStop.reset();
    sessions.clear();  // the lock goes before the sessions, whose end takes it again
    return outcome;
  }

  for (std::size_t done = 0; done < samples.size();) {
    const std::size_t count = std::min(kChunkSamples, samples.size() - done);
    for (std::size_t s = 0; s < sessions.size(); ++s) {
      if (!live[s]) continue;
      {
        const std::lock_guard guard(run.Mutex);
        if (run.Ending) break;
      }
      // Without the engine's lock: a slow decoder holds up only its own run.
      const int code =
          srd_session_send(sessions[s].get(), done, done + count, samples.data() + done, count, 1);
      if (code == SRD_OK) continue;
      // Its bottom decoder ended: by a stop, or failing, which its thread logs (and the
      // listener records) just after it lets the send return.
      live[s] = false;
      ended[s] = code;
      const std::lock_guard guard(run.Mutex);
      if (!stackOf(s).front().Failure)
        run.Reached[s] = stackOf(s).front().Handle->abs_cur_samplenum;
    }
    {
      const std::lock_guard guard(run.Mutex);
      if (run.Ending) break;
    }
    done += count;
    if (control.Progress) control.Progress(done, samples.size());
  }
  onStop.reset();
  sessions.clear();  // joins the decoder threads: nothing is reported after this
  for (std::size_t s = 0; s < ended.size(); ++s) {
    Instance& bottom = stackOf(s).front();
    if (ended[s] != SRD_OK && !bottom.Failure && !run.Ending)
      RecordFailure(run, bottom, "the decoder ended (" + std::string(srd_strerror(ended[s])) + ")",
                    false);
  }

  outcome.Cancelled = control.Stop.stop_requested() && !run.Bounded;
  if (run.Bounded) outcome.StoppedAfter = run.Count;
  outcome.Annotations = run.Count;
  for (Instance& instance : run.Instances)
    if (instance.Failure) outcome.Failures.push_back(std::move(*instance.Failure));
  return outcome;
}

}  // namespace

RunOutcome RunDecodeStreaming(const DecodeRequest& request, std::span<const Sample> samples,
                              std::uint32_t frequencyIndex,
                              const std::function<void(const Annotation&)>& sink,
                              const RunControl& control) {
  const StackSink toSink = [&sink](std::size_t, const Annotation& a) { sink(a); };
  return RunStacks(request, samples, frequencyIndex, toSink, control);
}

DecodeResult RunDecode(const DecodeRequest& request, std::span<const Sample> samples,
                       std::uint32_t frequencyIndex, std::stop_token stop,
                       const ProgressListener& progress, std::size_t maxAnnotations) {
  // With the stack each came from, so that annotations starting together come in one order
  // however the stacks' threads interleaved.
  std::vector<std::pair<std::size_t, Annotation>> collected;
  const StackSink keep = [&collected](std::size_t stack, const Annotation& a) {
    collected.emplace_back(stack, a);
  };
  RunOutcome outcome = RunStacks(request, samples, frequencyIndex, keep,
                                 {std::move(stop), progress, maxAnnotations});
  DecodeResult result;
  result.Failures = std::move(outcome.Failures);
  result.StoppedAfter = outcome.StoppedAfter;
  result.Error = std::move(outcome.Error);
  result.Cancelled = outcome.Cancelled;
  if (result.Error) return result;
  std::ranges::stable_sort(collected, {},
                           [](const auto& c) { return std::pair(c.second.StartSample, c.first); });
  result.Annotations.reserve(collected.size());
  for (auto& [stack, annotation] : collected) result.Annotations.push_back(std::move(annotation));
  return result;
}

}  // namespace kvx::decode
