#include "decode/engine.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ranges>

#include "decode/engine_lock.h"

namespace kvx::decode {

namespace detail {

namespace {

// These two are never destroyed: a run left to finish on a thread of its own may still use
// them while the process exits.
std::mutex& EngineMutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}

// The log callback runs on the library's decoder threads while a caller waits under the engine
// lock, so the messages have a lock of their own.
struct ErrorLog {
  std::mutex Mutex;
  std::string First;  // since the last clearing
  std::string Last;   // whenever
  std::map<int, EngineMessageListener> Listeners;
  int NextListener = 0;
};

ErrorLog& Errors() {
  static auto* const log = new ErrorLog;
  return *log;
}

int CollectErrors(void* /*data*/, int level, const char* format, va_list arguments) {
  if (level > SRD_LOG_ERR) return SRD_OK;
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return SRD_OK;
  std::string message(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(message.data(), message.size(), format, arguments);
  message.resize(std::min(message.find('\n'), static_cast<std::size_t>(length)));
  ErrorLog& log = Errors();
  const std::lock_guard guard(log.Mutex);
  for (const auto& [id, listener] : log.Listeners) listener(message);
  if (log.First.empty()) log.First = message;
  log.Last = std::move(message);
  return SRD_OK;
}

}  // namespace

std::unique_lock<std::mutex> LockEngine() { return std::unique_lock(EngineMutex()); }

void ClearEngineErrors() {
  ErrorLog& log = Errors();
  const std::lock_guard guard(log.Mutex);
  log.First.clear();
}

std::string FirstEngineError() {
  ErrorLog& log = Errors();
  const std::lock_guard guard(log.Mutex);
  return log.First;
}

int AddEngineMessageListener(EngineMessageListener listener) {
  ErrorLog& log = Errors();
  const std::lock_guard guard(log.Mutex);
  log.Listeners.emplace(log.NextListener, std::move(listener));
  return log.NextListener++;
}

void RemoveEngineMessageListener(int id) {
  ErrorLog& log = Errors();
  const std::lock_guard guard(log.Mutex);
  log.Listeners.erase(id);
}

std::string LastEngineError() {
  ErrorLog& log = Errors();
  const std::lock_guard guard(log.Mutex);
  return log.Last;
}

}  // namespace detail

namespace {

using detail::LockEngine;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

OptionValue ValueOf(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) return g_variant_get_double(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
    return Text(g_variant_get_string(value, nullptr));
  // The library makes options of these three types only.
  return std::string();
}

template <typename T>
auto Items(const GSList* list) {
  std::vector<T> items;
  for (const GSList* l = list; l != nullptr; l = l->next) items.push_back(static_cast<T>(l->data));
  return items;
}

std::vector<DecoderChannel> ChannelsOf(const GSList* list) {
  std::vector<DecoderChannel> channels;
  for (const srd_channel* channel : Items<const srd_channel*>(list))
    channels.push_back({Text(channel->id), Text(channel->name), Text(channel->desc)});
  return channels;
}

DecoderInfo InfoOf(const srd_decoder& decoder) {
  DecoderInfo info;
  info.Id = Text(decoder.id);
  info.Name = Text(decoder.name);
  info.LongName = Text(decoder.longname);
  info.Description = Text(decoder.desc);
  for (const char* input : Items<const char*>(decoder.inputs)) info.Inputs.push_back(Text(input));
  for (const char* output : Items<const char*>(decoder.outputs))
    info.Outputs.push_back(Text(output));
  info.Required = ChannelsOf(decoder.channels);
  info.Optional = ChannelsOf(decoder.opt_channels);
  for (const srd_decoder_option* option : Items<const srd_decoder_option*>(decoder.options)) {
    DecoderOption item{Text(option->id), Text(option->desc), ValueOf(option->def), {}};
    for (GVariant* value : Items<GVariant*>(option->values)) item.Values.push_back(ValueOf(value));
    info.Options.push_back(std::move(item));
  }
  // Each class is a pair of texts: its id and its description.
  for (char** pair : Items<char**>(decoder.annotations))
    info.Classes.push_back({Text(pair[0]), Text(pair[1])});
  for (const auto* row : Items<const srd_decoder_annotation_row*>(decoder.annotation_rows)) {
    AnnotationRow item{Text(row->id), Text(row->desc), {}};
    for (const GSList* l = row->ann_classes; l != nullptr; l = l->next)
      item.Classes.push_back(GPOINTER_TO_INT(l->data));
    info.Rows.push_back(std::move(item));
  }
  return info;
}

// A decoder id names a folder of the library's search path; nothing else may reach its Python
// import, which would import any module of that name.
bool IsDecoderIdText(const std::string& id) {
  return !id.empty() && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Under the lock, with the library started.
std::vector<std::string> ListDecoderIds() {
  std::vector<std::string> ids;
  GSList* paths = srd_searchpaths_get();
  for (const char* path : Items<const char*>(paths)) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      const std::string id = entry.path().filename().string();
      std::error_code missing;
      if (IsDecoderIdText(id) && std::filesystem::is_regular_file(entry.path() / "pd.py", missing))
        ids.push_back(id);
    }
  }
  g_slist_free_full(paths, g_free);
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Whether a folder of the library's search path holds a decoder of that id. Under the lock,
// with the library started.
bool HasDecoder(const std::string& id) {
  GSList* paths = srd_searchpaths_get();
  bool found = false;
  for (const char* path : Items<const char*>(paths)) {
    std::error_code missing;
    found = found ||
            std::filesystem::is_regular_file(std::filesystem::path(path) / id / "pd.py", missing);
  }
  g_slist_free_full(paths, g_free);
  return found;
}

// Under the lock, with the library started; `available` from ListDecoderIds, or empty to look
// for that one decoder alone (a command that decodes loads only the decoders it names, without
// listing them all).
const srd_decoder* LoadDecoder(const std::string& id, const std::vector<std::string>& available) {
  if (const srd_decoder* loaded = srd_decoder_get_by_id(id.c_str())) return loaded;
  if (available.empty() ? !HasDecoder(id) : !std::ranges::binary_search(available, id))
    return nullptr;
  if (srd_decoder_load(id.c_str()) != SRD_OK) return nullptr;
  return srd_decoder_get_by_id(id.c_str());
}

}  // namespace

std::string StartEngine() {
  static const std::string failure = [] {
    const auto lock = LockEngine();
    // Its messages are for the run that caused them, not for standard error.
    srd_log_callback_set(detail::CollectErrors, nullptr);
    srd_log_loglevel_set(SRD_LOG_ERR);
    detail::ClearEngineErrors();
    if (srd_init(nullptr) == SRD_OK) return std::string();
    const std::string why = detail::FirstEngineError();
    return "cannot start the protocol decoder library" + (why.empty() ? "" : " (" + why + ")");
  }();
  return failure;
}

std::vector<std::string> DecoderIds() {
  if (!StartEngine().empty()) return {};
  const auto lock = LockEngine();
  return ListDecoderIds();
}

std::optional<DecoderInfo> FindDecoder(const std::string& id) {
  if (!IsDecoderIdText(id) || !StartEngine().empty()) return std::nullopt;
  const auto lock = LockEngine();
  const srd_decoder* decoder = LoadDecoder(id, {});
  if (decoder == nullptr) return std::nullopt;
  return InfoOf(*decoder);
}

DecodeError NoDecoderError(const std::string& id) {
  const std::vector<std::string> ids = DecoderIds();
  if (!std::ranges::binary_search(ids, id)) return {ErrorKind::Usage, UnknownDecoderText(id, ids)};
  // The library's last word is the failed load's own (a run elsewhere clears only the first).
  std::string why = detail::LastEngineError();
  if (why.empty()) why = "the decoder library gives no reason";
  return {ErrorKind::Engine, "decoder '" + id + "' cannot be loaded: " + why};
}

std::vector<DecoderInfo> AllDecoders() {
  std::vector<DecoderInfo> decoders;
  if (!StartEngine().empty()) return decoders;
  const auto lock = LockEngine();
  const std::vector<std::string> available = ListDecoderIds();
  for (const std::string& id : available)
    if (const srd_decoder* decoder = LoadDecoder(id, available))
      decoders.push_back(InfoOf(*decoder));
  return decoders;
}

}  // namespace kvx::decode
