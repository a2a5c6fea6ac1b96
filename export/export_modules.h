#pragma once
// The two exports that need more than korvex-cli's other commands live in modules the program
// loads only when it makes one: a PNG draws its labels with Qt's GUI library, a sigrok session
// is written by libsigrok. Every other command (decode above all) thus starts without loading
// those libraries and the dozens they bring. The window's Export... loads the same modules, so
// that it writes what korvex-cli writes, and starts without libsigrok too. The modules are
// built and installed with the programs, in a folder of their own beside bin/ (see modules.h),
// and each names the version it was built for, so that a module left over from another
// installation is refused, not called.
#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <span>

#include "capture/samples.h"
#include "decode/sigrok_session.h"
#include "export/diagram_view.h"

namespace kvx {

// Version comes first in each, where every version of a module keeps it.
struct PngModule {
  const char* Version;
  // The application the whole run then lives in: a QGuiApplication, which drawing text needs,
  // on the offscreen platform unless QT_QPA_PLATFORM names another (no window is ever shown).
  QCoreApplication* (*MakeApplication)(int& argc, char** argv);
  // RenderDiagramPicture's picture as PNG bytes; false when it could not be made (out of memory,
  // or no GUI application to draw text with).
  bool (*RenderPng)(std::span<const Sample> samples, const DiagramView& view, QByteArray& png);
};

struct SrModule {
  const char* Version;
  decode::SessionFile (*WriteSession)(std::span<const Sample> samples, std::uint64_t sampleRateHz);
};

// Each module defines its description as a C symbol of that name.
inline constexpr char kPngModuleFile[] = "korvex-png.so";
inline constexpr char kPngModuleEntry[] = "korvex_png_module";
inline constexpr char kSrModuleFile[] = "korvex-sr.so";
inline constexpr char kSrModuleEntry[] = "korvex_sr_module";

}  // namespace kvx
