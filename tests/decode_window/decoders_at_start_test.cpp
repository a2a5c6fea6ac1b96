// The decoders are read off the user-interface thread: a program started with a remembered
// list of decoders makes no window for it, shows its window at once when asked, and the list
// decodes the capture on screen as soon as they are known. Its own program, so that nothing
// has read the decoders before.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/additions.h"
#include "decode/composed_signals.h"
#include "decode_window/decode_session.h"
#include "decode_window/decode_window.h"
#include "decode_window/decoder_catalogue.h"
#include "decode_window/remembered_decoders.h"
#include "support/form_fixture.h"

namespace kvx::decode {
namespace {

constexpr int kWaitMs = 20000;

TEST(DecodersAtStart, AreReadOffTheWindowsThreadAndTheRememberedListThenRuns) {
  kvx::testing::SignalComposer composer(0xFF);
  kvx::testing::AppendUart(composer, 0, 2e6 / 115200, {0x41, 0x42}, 40);
  DecoderEntry uart;
  uart.Decoder.Id = "uart";
  uart.Decoder.Channels = {{"rx", 0}};
  RememberDecoders({uart});

  kvx::testing::FormFixture f;
  f.form->SampleBuffer = composer.Samples();
  f.form->BuildTraces();
  f.form->InstallCapture();
  auto* additions = new WindowAdditions(*f.form);
  // The remembered list has its session at start-up; the window's widgets wait until it opens.
  auto* session = f.form->findChild<DecodeSession*>(QStringLiteral("DecodeSession"));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(f.form->findChild<DecodeWindow*>(), nullptr);
  EXPECT_TRUE(f.form->findChildren<QTreeWidget*>().isEmpty());
  EXPECT_FALSE(session->DecodersKnown());

  // Opened now, the window has not waited for the decoders.
  DecodeWindow* w = DecodeWindow::Open(additions->View());
  ASSERT_NE(w, nullptr);
  const auto status = [w] { return w->findChild<QLabel*>(QStringLiteral("DecodeStatus"))->text(); };
  EXPECT_FALSE(w->DecodersKnown());
  EXPECT_EQ(status(), QStringLiteral("Reading the decoders..."));
  EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("RunButton"))->isEnabled());
  EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("RemoveButton"))->isEnabled());

  // Another asker meanwhile, and one gone before they are known, which is never called.
  int calls = 0;
  std::size_t known = 0;
  WhenDecodersKnown(w, [&](const DecoderCatalogue& c) {
    ++calls;
    known = c.Decoders.size();
  });
  auto* gone = new QObject;
  bool goneCalled = false;
  WhenDecodersKnown(gone, [&](const DecoderCatalogue&) { goneCalled = true; });
  delete gone;
  EXPECT_EQ(calls, 0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return status().endsWith(QLatin1String(" annotations.")); },
                              kWaitMs))
      << status().toStdString();
  EXPECT_TRUE(w->DecodersKnown());
  EXPECT_EQ(calls, 1);
  EXPECT_GT(known, 50u);
  EXPECT_FALSE(goneCalled);
  EXPECT_FALSE(w->Results()->Empty());
  EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("RemoveButton"))->isEnabled());
  EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("DecoderEntries"))->topLevelItemCount(), 1);
  EXPECT_GT(w->findChild<QTreeWidget*>(QStringLiteral("DecoderList"))->topLevelItemCount(), 50);

  // Once known, they are given before the call returns.
  std::size_t again = 0;
  WhenDecodersKnown(w, [&](const DecoderCatalogue& c) { again = c.Decoders.size(); });
  EXPECT_EQ(again, known);
  RememberDecoders({});
}

}  // namespace
}  // namespace kvx::decode
