/*
 * Writes a JSON description of a screen of the given size into a new temporary file and points
 * QT_QPA_PLATFORM at it as the offscreen platform's configuration file. The destructor deletes
 * that file.
 */
#include "offscreen_screen.h"

#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace kvx::bench {

OffscreenScreen::OffscreenScreen(int width, int height) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  std::strcpy(path_, "/tmp/korvex-screen-XXXXXX");
  const int fd = ::mkstemp(path_);
  if (fd < 0) {
    // An empty path tells the destructor there is nothing to remove.
    path_[0] = '\0';
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return;
  }
  const QByteArray config = QByteArray(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, )") +
                            R"("width": )" + QByteArray::number(width) + R"(, "height": )" +
                            QByteArray::number(height) +
                            R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  const bool written = ::write(fd, config.constData(), static_cast<std::size_t>(config.size())) ==
                       static_cast<ssize_t>(config.size());
  ::close(fd);
  // After a short write, the plain offscreen platform is used rather than a partial configuration.
  qputenv("QT_QPA_PLATFORM",
          written ? QByteArray("offscreen:configfile=") + path_ : QByteArray("offscreen"));
}

OffscreenScreen::~OffscreenScreen() {
  if (path_[0] != '\0') ::unlink(path_);
}

}  // namespace kvx::bench
