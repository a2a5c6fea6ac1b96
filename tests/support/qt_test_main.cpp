// Entry point of the test programs that need a QApplication: widgets are created offscreen,
// and numbers are formatted in the C locale unless a test chooses another. A program built
// with KORVEX_TEST_SCREEN_WIDTH and KORVEX_TEST_SCREEN_HEIGHT gets an offscreen screen of that
// size instead of the platform's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

#if defined(KORVEX_TEST_SCREEN_WIDTH) && defined(KORVEX_TEST_SCREEN_HEIGHT)
// The offscreen platform's configuration file, removed again when the program ends.
class ScreenConfiguration {
 public:
  ScreenConfiguration(int width, int height) {
    const int fd = ::mkstemp(path_);
    if (fd < 0) std::abort();
    const QByteArray config = "{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": " +
                              QByteArray::number(width) + ", \"height\": " +
                              QByteArray::number(height) +
                              ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    const bool written = ::write(fd, config.constData(), static_cast<std::size_t>(config.size())) ==
                         static_cast<ssize_t>(config.size());
    ::close(fd);
    if (!written) std::abort();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path_);
  }
  ~ScreenConfiguration() { ::unlink(path_); }
  ScreenConfiguration(const ScreenConfiguration&) = delete;
  ScreenConfiguration& operator=(const ScreenConfiguration&) = delete;

 private:
  char path_[64] = "/tmp/korvex-test-screen-XXXXXX";
};
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(KORVEX_TEST_SCREEN_WIDTH) && defined(KORVEX_TEST_SCREEN_HEIGHT)
  const ScreenConfiguration screen(KORVEX_TEST_SCREEN_WIDTH, KORVEX_TEST_SCREEN_HEIGHT);
#endif
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale::c());
  // What the program remembers between runs goes to a folder of the test's own, never to the
  // user's settings; each program starts with none.
  const QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, scope, settings.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
