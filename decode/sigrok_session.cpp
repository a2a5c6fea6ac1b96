/*
 * Turns 8-bit samples into the bytes of a sigrok session file by driving libsigrok's srzip output
 * module. A process-wide Library starts libsigrok once and holds the one device every file is
 * written against. Its mutex lets only one file be made at a time. Each call reorders the bits,
 * sends meta, logic and end packets into a file in a fresh temporary folder, then reads that file
 * back.
 */
#include "decode/sigrok_session.h"

#include <libsigrok/libsigrok.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "decode/decode_request.h"

namespace kvx::decode {

namespace {

int Silent(void* /*data*/, int /*level*/, const char* /*format*/, va_list /*arguments*/) {
  return SR_OK;
}

// libsigrok, started once per process, and the one device the files describe. libsigrok has no
// call that frees a device it did not open, so the device lives as long as the process.
struct Library {
  Library() {
    sr_log_callback_set(Silent, nullptr);
    // On failure Device stays null, and every later call of SigrokSessionFile reports that
    // libsigrok cannot start.
    if (sr_init(&Context) != SR_OK) return;
    Device = sr_dev_inst_user_new("Korvex", "logic analyser", "");
    for (int k = 0; k < kChannels; ++k)
      sr_dev_inst_channel_add(Device, k, SR_CHANNEL_LOGIC, ChannelName(k).c_str());
  }
  sr_context* Context = nullptr;
  sr_dev_inst* Device = nullptr;
  std::mutex Mutex;
};

Library& SigrokLibrary() {
  static Library library;
  return library;
}

// sigrok's logic channel k is bit k of a sample; channel 1 is bit 7 of ours.
std::vector<std::uint8_t> SigrokBitOrder(std::span<const Sample> samples) {
  std::vector<std::uint8_t> reordered(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::uint8_t bits = 0;
    for (int k = 0; k < kChannels; ++k)
      if ((samples[i] & ChannelMask(k)) != 0) bits |= static_cast<std::uint8_t>(1u << k);
    reordered[i] = bits;
  }
  return reordered;
}

struct TemporaryFolder {
  TemporaryFolder() {
    // g_dir_make_tmp replaces the XXXXXX with a unique suffix; on failure Path stays empty for the
    // caller to check.
    if (gchar* made = g_dir_make_tmp("korvex-sr-XXXXXX", nullptr)) {
      Path = made;
      g_free(made);
    }
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    // This also removes the file written inside, on every return path of SigrokSessionFile.
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::filesystem::path Path;
};

struct OutputFree {
  void operator()(const sr_output* output) const { sr_output_free(output); }
};

int Send(const sr_output* output, int type, const void* payload) {
  const sr_datafeed_packet packet{static_cast<std::uint16_t>(type), payload};
  GString* text = nullptr;
  const int code = sr_output_send(output, &packet, &text);
  if (text != nullptr) g_string_free(text, TRUE);
  return code;
}

}  // namespace

SessionFile SigrokSessionFile(std::span<const Sample> samples, std::uint64_t sampleRateHz) {
  SessionFile file;
  Library& library = SigrokLibrary();
  if (library.Device == nullptr) {
    file.Error = "cannot start libsigrok";
    return file;
  }
  const std::lock_guard guard(library.Mutex);
  const TemporaryFolder folder;
  if (folder.Path.empty()) {
    file.Error = "cannot make a temporary folder";
    return file;
  }
  const std::string path = (folder.Path / "capture.sr").string();
  char moduleId[] = "srzip";
  const sr_output_module* module = sr_output_find(moduleId);
  const std::unique_ptr<const sr_output, OutputFree> output(
      module != nullptr ? sr_output_new(module, nullptr, library.Device, path.c_str()) : nullptr);
  if (!output) {
    file.Error = "libsigrok has no session file output";
    return file;
  }
  std::vector<std::uint8_t> data = SigrokBitOrder(samples);
  // g_variant_ref_sink takes the floating reference, so the variant lives through all three sends
  // and is released after them, whether or not they succeeded.
  sr_config rate{SR_CONF_SAMPLERATE, g_variant_ref_sink(g_variant_new_uint64(sampleRateHz))};
  GSList config{&rate, nullptr};
  const sr_datafeed_meta meta{&config};
  // Unit size 1: one byte carries all eight channels of a sample.
  const sr_datafeed_logic logic{data.size(), 1, data.data()};
  // The && chain stops at the first packet that fails. Meta goes first so the rate is known before
  // the samples, and end lets the output finish the file.
  const bool sent = Send(output.get(), SR_DF_META, &meta) == SR_OK &&
                    Send(output.get(), SR_DF_LOGIC, &logic) == SR_OK &&
                    Send(output.get(), SR_DF_END, nullptr) == SR_OK;
  g_variant_unref(rate.data);
  if (!sent) {
    file.Error = "libsigrok could not write the session file";
    return file;
  }
  std::ifstream in(path, std::ios::binary);
  file.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) file.Error = "cannot read back the session file";
  // An empty read replaces any earlier message.
  if (file.Bytes.empty()) file.Error = "libsigrok wrote no session file";
  return file;
}

}  // namespace kvx::decode
