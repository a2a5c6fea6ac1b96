// The module korvex-cli and the window load to draw a capture's PNG (export_modules.h).
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "app/app_info.h"
#include "export/diagram_picture.h"
#include "export/export_modules.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// Starting the GUI application looks for a configuration in the standard places, and on a
// machine without a session (XDG_RUNTIME_DIR unset, as under cron or in a container) Qt warns
// about that on standard error; a command-line tool must not print lines it has nothing to say
// with. Only that warning is dropped.
void DropStandardPathsWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: "))) return;
  previousHandler(type, context, message);
}

QCoreApplication* MakeApplication(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  previousHandler = qInstallMessageHandler(DropStandardPathsWarning);
  auto* application = new QGuiApplication(argc, argv);
  qInstallMessageHandler(previousHandler);
  return application;
}

bool RenderPng(std::span<const kvx::Sample> samples, const kvx::DiagramView& view,
               QByteArray& png) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QImage picture = kvx::RenderDiagramPicture(samples, view);
  QBuffer buffer(&png);
  return !picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const kvx::PngModule korvex_png_module{kvx::kVersion, MakeApplication, RenderPng};
