#pragma once
// The Decode window on the real main window, offscreen, for its tests: captures put on screen,
// the window opened by its key, and its controls found and set by their names.
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "app/additions.h"
#include "decode/composed_signals.h"
#include "decode/engine.h"
#include "decode_window/decode_window.h"
#include "decode_window/remembered_decoders.h"
#include "support/form_fixture.h"

namespace kvx::decode {

using kvx::testing::AppendI2cWrite;
using kvx::testing::AppendUart;
using kvx::testing::FormFixture;
using kvx::testing::SignalComposer;

inline constexpr double kBit = 2e6 / 115200;
inline constexpr int kDecodeWaitMs = 20000;

inline SampleBuffer UartCapture(const std::vector<std::uint8_t>& bytes, int channel, std::size_t gap) {
  SignalComposer composer(0xFF);
  AppendUart(composer, channel, kBit, bytes, gap);
  return composer.Samples();
}

// The list as the settings file holds it, read against the library's decoders.
inline std::vector<DecoderEntry> RememberedDecoders() {
  std::vector<std::unique_ptr<DecoderInfo>> found;
  return RestoreDecoders(ReadRememberedDecoders().Entries,
                         [&found](const std::string& id) -> const DecoderInfo* {
                           std::optional<DecoderInfo> info = FindDecoder(id);
                           if (!info) return nullptr;
                           return found.emplace_back(std::make_unique<DecoderInfo>(*info)).get();
                         })
      .Decoders;
}

// Two commands to a flash chip on SPI, answered with zeros: read its identification, read its
// status register.
inline void AppendFlashCommands(SignalComposer& composer, const kvx::testing::SpiChannels& spi,
                                std::size_t half) {
  for (const std::vector<std::uint8_t>& command :
       {std::vector<std::uint8_t>{0x9F, 0x00, 0x00, 0x00}, std::vector<std::uint8_t>{0x05, 0x00}})
    kvx::testing::AppendSpi(composer, spi, half, command,
                            std::vector<std::uint8_t>(command.size(), 0));
}

// Samples of random levels on every channel, the same for the same seed.
inline SampleBuffer Noise(std::size_t count, std::uint32_t seed) {
  SampleBuffer noise(count);
  for (Sample& s : noise) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<Sample>(seed >> 24);
  }
  return noise;
}

inline void Install(FormFixture& f, const SampleBuffer& samples, std::uint8_t frequencyIndex = 0) {
  f.form->ActiveSettings.FrequencyIndex = frequencyIndex;
  f.form->SampleBuffer = samples;
  f.form->BuildTraces();
  f.form->InstallCapture();
  f.form->PaintBox1->Repaint();
}

struct DecodeFixture {
  // Starts as a program with no decoders remembered, unless it is a restart.
  explicit DecodeFixture(bool restart = false) : additions(MakeAdditions(f, restart)) {}
  static WindowAdditions* MakeAdditions(FormFixture& f, bool restart) {
    if (!restart) RememberDecoders({});
    return new WindowAdditions(*f.form);
  }

  DecodeWindow* OpenByShortcut() {
    f.form->activateWindow();
    QTest::keyClick(f.form->PaintBox1, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    auto* window = f.form->findChild<DecodeWindow*>(QStringLiteral("DecodeWindow"));
    if (window != nullptr) {
      (void)QTest::qWaitForWindowExposed(window);
      (void)QTest::qWaitFor([window] { return window->DecodersKnown(); }, kDecodeWaitMs);
    }
    return window;
  }
  template <typename T>
  T* Child(DecodeWindow* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
  }
  void Choose(DecodeWindow* w, const QString& id) {
    auto* list = Child<QTreeWidget>(w, "DecoderList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == id)
        list->setCurrentItem(list->topLevelItem(i));
  }
  void SetChannel(DecodeWindow* w, const char* id, int channel) {
    auto* combo = w->findChild<QComboBox*>(QStringLiteral("Channel_%1").arg(QLatin1String(id)));
    ASSERT_NE(combo, nullptr) << id;
    combo->setCurrentIndex(combo->findData(channel));
  }
  // The texts of the Text column, as shown.
  QStringList Column(DecodeWindow* w, int column) {
    const QAbstractItemModel* model = Child<QTableView>(w, "ResultsTable")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
      texts << model->index(row, column).data().toString();
    return texts;
  }
  // "AB" at 9600 baud on channel 1, sampled at 200 kHz, decoded by UART from the opened window:
  // 22 annotations once done.
  DecodeWindow* RunUartAt9600() {
    SignalComposer composer(0xFF);
    AppendUart(composer, 0, 2e5 / 9600, {0x41, 0x42}, 50);
    Install(f, composer.Samples(), 1);
    DecodeWindow* w = OpenByShortcut();
    Choose(w, QStringLiteral("uart"));
    SetChannel(w, "rx", 0);
    w->findChild<QSpinBox*>(QStringLiteral("Option_baudrate"))->setValue(9600);
    w->Run();
    return w;
  }
  QString Status(DecodeWindow* w) { return Child<QLabel>(w, "DecodeStatus")->text(); }
  bool WaitForStatus(DecodeWindow* w, const QString& start) {
    return QTest::qWaitFor([&] { return Status(w).startsWith(start); }, kDecodeWaitMs);
  }
  // Waits until the status line counts the annotations of a run that ended.
  bool WaitUntilDecoded(DecodeWindow* w) {
    return QTest::qWaitFor([&] { return Status(w).endsWith(QLatin1String(" annotations.")); },
                           kDecodeWaitMs);
  }

  FormFixture f;
  WindowAdditions* additions;
};

}  // namespace kvx::decode
