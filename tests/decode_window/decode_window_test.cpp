// The Decode window on the real main window, offscreen: opening it, decoding the capture on
// screen off the user-interface thread, the class filter, centring the diagram on a row,
// decoding a new capture again, saving the table, errors, and cancelling on close.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "app/additions.h"
#include "app/form_view.h"
#include "decode/composed_signals.h"
#include "decode/engine_lock.h"
#include "decode_window/annotation_table.h"
#include "decode_window/decode_job.h"
#include "decode_window/decode_session.h"
#include "decode_window/decode_window.h"
#include "decode_window/decoder_settings.h"
#include "decode_window/diagram_annotations.h"
#include "decode_window/remembered_decoders.h"
#include "measure/pulse_tool_tip.h"
#include "overview/overview_window.h"
#include "platform/scroll_box.h"
#include "support/form_fixture.h"
#include "decode_window/decode_fixture.h"
#include "view/label_column_menu.h"

namespace kvx::decode {
namespace {

TEST(DecodeWindow, OpensFromTheLabelColumnMenuAsAWindowOfItsOwn) {
  DecodeFixture d;
  QAction* item = nullptr;
  for (QAction* action : d.additions->Menu().Menu()->actions())
    if (action->text() == QLatin1String("Decode...")) item = action;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  for (QAction* menu : d.f.form->menuBar()->actions()) {
    if (menu->menu() != nullptr) {
      EXPECT_FALSE(menu->menu()->actions().contains(item));
    }
  }

  DecodeWindow* w = d.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), d.f.form.get());
  item->trigger();
  EXPECT_EQ(d.f.form->findChildren<DecodeWindow*>().size(), 1) << "one window, shown again";

  // A screen reader names the fields by their labels.
  for (const auto& [field, name] : {std::pair{"DecoderFilter", "Filter decoders"},
                                    std::pair{"SearchField", "Find"}}) {
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(d.Child<QLineEdit>(w, field));
    ASSERT_NE(accessible, nullptr) << field;
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name);
  }

  // The list holds the library's decoders of samples, and filters on name and description.
  auto* list = d.Child<QTreeWidget>(w, "DecoderList");
  EXPECT_GT(list->topLevelItemCount(), 50);
  d.Child<QLineEdit>(w, "DecoderFilter")->setText(QStringLiteral("inter-integrated"));
  QStringList visible;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (!list->topLevelItem(i)->isHidden())
      visible << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
  EXPECT_TRUE(visible.contains(QStringLiteral("i2c"))) << visible.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(visible.contains(QStringLiteral("uart")));

  // Return in the filter takes the first decoder shown.
  QTest::keyClick(d.Child<QLineEdit>(w, "DecoderFilter"), Qt::Key_Return);
  EXPECT_EQ(list->currentItem()->data(0, Qt::UserRole).toString(), visible.front());
  // That is the decoder whose id or name is the text typed, then those whose name or id starts
  // with it, then those that mention it elsewhere; each group by name.
  struct Typed {
    const char* text;
    const char* taken;
  };
  for (const Typed& typed : {Typed{"uart", "uart"}, Typed{"SPI", "spi"}, Typed{"i2", "i2c"},
                             Typed{"ua", "uart"}, Typed{"CAN", "can"}}) {
    auto* filter = d.Child<QLineEdit>(w, "DecoderFilter");
    filter->setText(QLatin1String(typed.text));
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(list->currentItem()->data(0, Qt::UserRole).toString().toStdString(), typed.taken)
        << typed.text;
    EXPECT_FALSE(list->currentItem()->isHidden()) << typed.text;
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0) << "shown first: " << typed.text;
  }
  d.Child<QLineEdit>(w, "DecoderFilter")->clear();

  // Channels: required first, preset to the next free ones; options typed, at their defaults.
  d.Choose(w, QStringLiteral("i2c"));
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_scl"))->currentText(), "ch1");
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_sda"))->currentText(), "ch2");
  d.Choose(w, QStringLiteral("uart"));
  EXPECT_EQ(w->findChild<QSpinBox*>(QStringLiteral("Option_baudrate"))->value(), 115200);
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Option_parity"))->currentText(), "none");
  // Both of uart's channels are optional: the first is preset all the same.
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_rx"))->currentText(), "ch1");
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_tx"))->currentText(), "(none)");

  // With UART on ch1 in the list, another decoder's channels are guessed among the others:
  // sda keeps the ch2 it had before, scl takes the next free one.
  w->Add();
  d.Choose(w, QStringLiteral("i2c"));
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_scl"))->currentText(), "ch3");
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_sda"))->currentText(), "ch2");
  d.Choose(w, QStringLiteral("uart"));
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_rx"))->currentText(), "ch2")
      << "rx was on ch1, which the list's UART reads";
}

TEST(DecodeWindow, DecodesTheCaptureOnScreenAndFollowsNewCaptures) {
  DecodeFixture d;
  const std::vector<std::uint8_t> bytes{0x4B, 0x6F, 0x72, 0x76, 0x65, 0x78};
  Install(d.f, UartCapture(bytes, 2, 3000));
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 2);
  QTest::mouseClick(d.Child<QPushButton>(w, "RunButton"), Qt::LeftButton);
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("66 annotations"))) << d.Status(w).toStdString();

  auto* classes = d.Child<QComboBox>(w, "ClassFilter");
  classes->setCurrentIndex(classes->findData(QStringLiteral("rx-data")));
  EXPECT_EQ(d.Status(w), "6 of 66 annotations.") << "the status counts what the table shows";
  EXPECT_EQ(d.Column(w, AnnotationTable::TextColumn),
            (QStringList{"4B", "6F", "72", "76", "65", "78"}));
  EXPECT_EQ(d.Column(w, AnnotationTable::ClassColumn), QStringList(6, QStringLiteral("rx-data")));
  // The first frame starts after 3000 idle samples (1.5 ms); its data bits one bit later. The
  // times read as the readouts' do.
  const QString start = d.Column(w, AnnotationTable::StartColumn).front();
  EXPECT_TRUE(start == "1.5085 ms" || start == "1.5090 ms") << start.toStdString();

  // A double click centres the start of the row's annotation as Goto centres a cursor.
  d.f.form->N8001->trigger();  // 800 %
  auto* table = d.Child<QTableView>(w, "ResultsTable");
  const QModelIndex last = table->model()->index(5, 0);
  const auto* model = w->findChild<AnnotationTable*>();
  ASSERT_NE(model, nullptr);
  d.f.form->ScrollBox1->SetHorzPosition(0);
  FormView& view = d.additions->View();
  const std::int32_t x =
      static_cast<std::int32_t>(model->Annotations().Start(model->AnnotationAt(last.row())) * 8);
  view.CentreOn(x);
  const int expected = d.f.form->ScrollBox1->HorzPosition();
  ASSERT_GT(expected, 0);
  d.f.form->ScrollBox1->SetHorzPosition(0);
  table->scrollTo(last);
  const QRect cell = table->visualRect(last);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(d.f.form->ScrollBox1->HorzPosition(), expected);
  EXPECT_EQ(expected, x - d.f.form->ScrollBox1->width() / 2);
  // Return and Space on the selected row do the same.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    d.f.form->ScrollBox1->SetHorzPosition(0);
    QTest::keyClick(table, key);
    EXPECT_EQ(d.f.form->ScrollBox1->HorzPosition(), expected) << key;
  }

  // A new capture on screen is decoded again with the same decoder and channels.
  Install(d.f, UartCapture({0x01, 0x02}, 2, 100));
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("2 of 22 annotations")))
      << d.Status(w).toStdString();
  EXPECT_EQ(d.Column(w, AnnotationTable::TextColumn), (QStringList{"01", "02"}))
      << "the class filter stays";
}

TEST(DecodeWindow, SavesTheShownRowsAsCsv) {
  DecodeFixture d;
  // At 200 kHz and 9600 baud a bit is 20.83 samples.
  d.f.form->CurrentFileName = QStringLiteral("/data/bus trace.kvx");
  DecodeWindow* w = d.RunUartAt9600();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("22 annotations"))) << d.Status(w).toStdString();
  auto* classes = d.Child<QComboBox>(w, "ClassFilter");
  classes->setCurrentIndex(classes->findData(QStringLiteral("rx-data")));

  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("bytes"));
  d.f.ui.FileAnswers.push_back(path);
  QTest::mouseClick(d.Child<QPushButton>(w, "SaveCsvButton"), Qt::LeftButton);
  ASSERT_EQ(d.f.ui.FileDialogs.size(), 1u);
  EXPECT_EQ(d.f.ui.FileDialogs.back().Request.ProposedName, "bus trace.csv");
  std::ifstream in((path + QStringLiteral(".csv")).toStdString());
  std::stringstream text;
  text << in.rdbuf();
  const std::string csv = text.str();
  EXPECT_EQ(csv.rfind("decoder,class,start_sample,end_sample,start_s,end_s,texts\nuart,rx-data,", 0),
            0u)
      << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_NE(csv.find(",41\n"), std::string::npos) << csv;
  // The times stay exact seconds: the first data bit at sample 71 is 0.000355 s at 200 kHz.
  EXPECT_NE(csv.find(",0.000355,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",42\n"), std::string::npos) << csv;

  // Over an existing file only when the user agrees.
  d.f.ui.FileAnswers.push_back(path + QStringLiteral(".csv"));
  d.f.ui.MessageAnswers.push_back(mbCancel);
  classes->setCurrentIndex(0);
  w->SaveTable();
  ASSERT_EQ(d.f.ui.Messages.size(), 1u);
  EXPECT_EQ(d.f.ui.Messages.back().Kind, MessageKind::Confirmation);
  std::ifstream again((path + QStringLiteral(".csv")).toStdString());
  std::stringstream kept;
  kept << again.rdbuf();
  EXPECT_EQ(kept.str(), csv);
}

// What the window shows belongs to one run: a new capture runs again the decoder whose results
// were shown, with its own settings, and the form shows that decoder, not one chosen since
// without running it.
TEST(DecodeWindow, ANewCaptureRunsTheShownDecoderAgainAndTheFormFollows) {
  DecodeFixture d;
  DecodeWindow* w = d.RunUartAt9600();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("22 annotations"))) << d.Status(w).toStdString();

  d.Choose(w, QStringLiteral("i2c"));  // looked at, not run
  SignalComposer next(0xFF);
  AppendUart(next, 0, 2e5 / 9600, {0x43}, 80);
  Install(d.f, next.Samples(), 1);
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("11 annotations"))) << d.Status(w).toStdString();
  auto* list = d.Child<QTreeWidget>(w, "DecoderList");
  EXPECT_EQ(list->currentItem()->data(0, Qt::UserRole).toString(), "uart");
  EXPECT_EQ(w->findChild<QSpinBox*>(QStringLiteral("Option_baudrate"))->value(), 9600);
  EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Channel_rx"))->currentText(), "ch1");
  auto* classes = d.Child<QComboBox>(w, "ClassFilter");
  EXPECT_GE(classes->findData(QStringLiteral("rx-data")), 0) << "uart's classes";
  EXPECT_TRUE(d.Column(w, AnnotationTable::TextColumn).contains(QStringLiteral("43")));

  // A class filter that the next decoder has no class for gives way: the table shows what
  // its filter matches.
  classes->setCurrentIndex(classes->findData(QStringLiteral("rx-data")));
  ASSERT_EQ(d.Column(w, AnnotationTable::TextColumn), QStringList{QStringLiteral("43")});
  d.Choose(w, QStringLiteral("timing"));
  d.SetChannel(w, "data", 0);
  w->Run();
  ASSERT_TRUE(d.WaitUntilDecoded(w));
  EXPECT_EQ(classes->currentIndex(), 0);
  const QStringList shown = d.Column(w, AnnotationTable::ClassColumn);
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_EQ(d.Status(w), QStringLiteral("%1 annotations.").arg(shown.size()));
}

// CAN on a line that is not CAN reports annotation after annotation: the run stops at the
// bound, keeps what it has and says so; a run closed while it goes on leaves nothing behind.
TEST(DecodeWindow, AFloodingDecoderStopsAtTheBoundAndClosingAbandonsIt) {
  DecodeFixture d;
  const SampleBuffer noise = Noise(32768, 12345);
  Install(d.f, noise, 0);
  DecodeWindow* w = d.OpenByShortcut();
  w->SetMaxAnnotations(5000);
  d.Choose(w, QStringLiteral("can"));
  d.SetChannel(w, "can_rx", 0);
  w->Run();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("5000 annotations."))) << d.Status(w).toStdString();
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("stopped after 5000 annotations")))
      << d.Status(w).toStdString();
  EXPECT_EQ(d.Column(w, AnnotationTable::TextColumn).size(), 5000);
  EXPECT_EQ(d.Child<QTreeWidget>(w, "DecoderEntries")->topLevelItem(0)->text(1),
            "stopped after 5000 annotations")
      << "and on the decoder";
  EXPECT_EQ(*d.additions->View().Capture().Samples, noise) << "the capture stays as it was";

  w->SetMaxAnnotations(kMaxKeptAnnotations);
  w->Run();
  w->close();
  QTest::qWait(1000);
  EXPECT_EQ(d.Column(w, AnnotationTable::TextColumn).size(), 0);
  EXPECT_FALSE(d.Status(w).contains(QLatin1String("annotations"))) << d.Status(w).toStdString();
}

// A result too large to be put together on the window's thread (the timing decoder on a line
// that changes at every sample) arrives whole all the same: the table, the drawing, a search
// and a class chosen all show it once their work is done, and a new run drops what was under
// way for the last one.
TEST(DecodeWindow, ALargeResultIsBuiltBesideTheWindowAndShownWhole) {
  DecodeFixture d;
  SampleBuffer toggling(32768);
  for (std::size_t i = 0; i < toggling.size(); ++i) toggling[i] = i % 2 == 0 ? 0x00 : 0xFF;
  Install(d.f, toggling, 0);
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("timing"));
  d.SetChannel(w, "data", 0);
  w->Run();
  w->Run();  // the first run's work is dropped
  ASSERT_TRUE(d.WaitUntilDecoded(w))
      << d.Status(w).toStdString();
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  ASSERT_GT(store->Size(), 50'000u) << "more than is done on the window's thread";
  EXPECT_EQ(d.Status(w), QStringLiteral("%1 annotations.").arg(store->Size()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.additions->View().HasDiagramPainter(); }, kDecodeWaitMs));
  EXPECT_EQ(w->Diagram().Rows().size(), 1u);

  auto* field = d.Child<QLineEdit>(w, "SearchField");
  field->setText(QStringLiteral("1.0"));
  auto* count = d.Child<QLabel>(w, "SearchCount");
  ASSERT_TRUE(QTest::qWaitFor([&] { return count->text().endsWith(QLatin1String("matches")); },
                              kDecodeWaitMs));
  std::size_t expected = 0;
  for (std::size_t i = 0; i < store->Size(); ++i)
    for (std::size_t k = 0; k < store->TextCount(i); ++k)
      if (store->Text(i, k).find("1.0") != std::string_view::npos) {
        ++expected;
        break;
      }
  EXPECT_EQ(count->text().toStdString(), std::to_string(expected) + " matches");

  auto* classes = d.Child<QComboBox>(w, "ClassFilter");
  classes->setCurrentIndex(classes->findData(QStringLiteral("time")));
  std::size_t times = 0;
  for (std::size_t i = 0; i < store->Size(); ++i) times += store->Class(i) == "time" ? 1 : 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.Status(w).contains(QLatin1String(" of ")); },
                              kDecodeWaitMs));
  EXPECT_EQ(d.Status(w), QStringLiteral("%1 of %2 annotations.").arg(times).arg(store->Size()));
  EXPECT_EQ(d.Column(w, AnnotationTable::ClassColumn).count(QStringLiteral("time")),
            static_cast<qsizetype>(times));
}

// Two decoders that report without end share one bound for the whole list: each keeps its
// half, and each is marked where it was cut.
TEST(DecodeWindow, TheListKeepsOneBoundSharedAmongItsDecoders) {
  DecodeFixture d;
  const SampleBuffer noise = Noise(32768, 777);
  Install(d.f, noise, 0);
  DecodeWindow* w = d.OpenByShortcut();
  w->SetMaxAnnotations(5000);
  for (const int channel : {0, 1}) {
    d.Choose(w, QStringLiteral("can"));
    d.SetChannel(w, "can_rx", channel);
    w->Add();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Decoding(0) && !w->Decoding(1); }, kDecodeWaitMs));
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("5000 annotations."))) << d.Status(w).toStdString();
  EXPECT_EQ(w->Results()->Size(), 5000u);
  auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
  for (const int e : {0, 1})
    EXPECT_EQ(entries->topLevelItem(e)->text(1).toStdString(), "stopped after 2500 annotations") << e;
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("Decoding can-1 stopped after 2500 annotations.")))
      << d.Status(w).toStdString();
}

// UART on ch2 and CAN on ch1, where noise makes CAN report without end for a long while: UART
// is shown as soon as it is done, CAN is cancelled from the list without waiting for its run,
// nothing of it ever arrives, and the run it leaves behind ends on its own.
TEST(DecodeWindow, ADecoderOfTheListIsCancelledAloneWhileTheOthersAreShown) {
  DecodeFixture d;
  SignalComposer composer(0xFF);
  AppendUart(composer, 1, kBit, {0x41, 0x42}, 40);
  composer.Hold(1 << 22);
  SampleBuffer capture = composer.Samples();
  std::uint32_t state = 12345;
  for (Sample& s : capture) {
    state = state * 1664525u + 1013904223u;
    s = static_cast<Sample>((s & 0x7F) | ((state >> 24) & 0x80));
  }
  Install(d.f, capture, 0);
  DecodeWindow* w = d.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 1);
  d.SetChannel(w, "tx", -1);
  w->Add();
  d.Choose(w, QStringLiteral("can"));
  d.SetChannel(w, "can_rx", 0);
  w->Add();
  ASSERT_EQ(w->Decoders().size(), 2u);
  auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
  ASSERT_TRUE(QTest::qWaitFor([&] { return entries->topLevelItem(0)->text(1) == "decoded"; },
                              kDecodeWaitMs))
      << entries->topLevelItem(0)->text(1).toStdString();
  ASSERT_TRUE(w->Decoding(1)) << "CAN goes on after UART is done";
  EXPECT_EQ(entries->topLevelItem(1)->text(1), QStringLiteral("decoding..."));
  const QStringList early = d.Column(w, AnnotationTable::TextColumn);
  EXPECT_TRUE(early.contains(QStringLiteral("41")) && early.contains(QStringLiteral("42")))
      << "UART is shown while CAN decodes";
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("1 of 2 decoders still decoding")))
      << d.Status(w).toStdString();

  entries->setCurrentItem(entries->topLevelItem(1));
  auto* cancel = d.Child<QPushButton>(w, "CancelDecoderButton");
  ASSERT_TRUE(cancel->isEnabled());
  const std::weak_ptr<const SampleBuffer> samples = d.additions->View().Capture().Samples;
  long holders = 0;
  {
    // A run cannot end while the decoder library's lock is held here: a cancel that waited for
    // CAN's run would never return.
    const auto engine = detail::LockEngine();
    QTest::mouseClick(cancel, Qt::LeftButton);
    holders = samples.use_count();
    EXPECT_FALSE(w->Decoding(1));
  }
  EXPECT_EQ(entries->topLevelItem(1)->text(1), QStringLiteral("cancelled"));
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_FALSE(d.Child<QProgressBar>(w, "DecodeProgress")->isVisible());
  EXPECT_TRUE(d.Status(w).startsWith(QStringLiteral("%1 annotations.").arg(early.size())))
      << d.Status(w).toStdString();
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("can cancelled."))) << d.Status(w).toStdString();
  // The abandoned run ends on its own thread and lets the capture go; nothing of it is shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return samples.use_count() < holders; }, kDecodeWaitMs))
      << "the run still held the capture when cancel returned";
  QTest::qWait(200);
  EXPECT_EQ(d.Column(w, AnnotationTable::TextColumn), early);
  EXPECT_FALSE(d.Column(w, AnnotationTable::DecoderColumn).contains(QStringLiteral("can")));
  EXPECT_EQ(entries->topLevelItem(1)->text(1), QStringLiteral("cancelled"));

  // The list's context menu cancels too, and a new run decodes every decoder again.
  w->Run();
  ASSERT_TRUE(w->Decoding(1));
  QTimer::singleShot(0, w, [w] {
    auto* menu = w->findChild<QMenu*>(QStringLiteral("DrawnRowsMenu"));
    ASSERT_NE(menu, nullptr);
    auto* item = menu->findChild<QAction*>(QStringLiteral("CancelDecodingAction"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    menu->close();
  });
  const QRect row = entries->visualItemRect(entries->topLevelItem(1));
  emit entries->customContextMenuRequested(row.center());
  EXPECT_FALSE(w->Decoding(1));
  EXPECT_EQ(entries->topLevelItem(1)->text(1), QStringLiteral("cancelled"));
  w->close();
}

// UART on ch1, I2C with an EEPROM stacked on it on ch7 and ch8: both run on each capture, the
// table tells them apart, and the list comes back with the next start of the program.
TEST(DecodeWindow, RunsSeveralDecodersAndRemembersThemAcrossRestarts) {
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kBit, {0x41}, 40);
  AppendI2cWrite(composer, 6, 7, 10, 0x50, {0x00, 0x10, 0x7A});
  composer.Hold(40);
  const SampleBuffer capture = composer.Samples();
  std::vector<DecoderEntry> list;
  {
    DecodeFixture d;
    Install(d.f, capture, 0);
    DecodeWindow* w = d.OpenByShortcut();
    d.Choose(w, QStringLiteral("uart"));
    d.SetChannel(w, "rx", 0);
    w->Run();
    d.Choose(w, QStringLiteral("i2c"));
    d.SetChannel(w, "scl", 6);
    d.SetChannel(w, "sda", 7);
    auto* upper = d.Child<QComboBox>(w, "StackedDecoder");
    ASSERT_GE(upper->findData(QStringLiteral("eeprom24xx")), 0);
    upper->setCurrentIndex(upper->findData(QStringLiteral("eeprom24xx")));
    QTest::mouseClick(d.Child<QPushButton>(w, "AddButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Status(w).endsWith(QLatin1String("annotations.")); },
                                kDecodeWaitMs))
        << d.Status(w).toStdString();
    ASSERT_EQ(w->Decoders().size(), 2u);
    const QStringList decoders = d.Column(w, AnnotationTable::DecoderColumn);
    for (const char* name : {"uart", "i2c", "eeprom24xx"})
      EXPECT_TRUE(decoders.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(d.Child<QTableView>(w, "ResultsTable")->isColumnHidden(AnnotationTable::DecoderColumn));
    EXPECT_TRUE(d.Column(w, AnnotationTable::TextColumn).contains(QStringLiteral("41")));

    // The list reads as a short line per decoder, the whole of it in the tool tip, under
    // headers that fit.
    auto* entries = d.Child<QTreeWidget>(w, "DecoderEntries");
    EXPECT_EQ(entries->topLevelItem(0)->text(0).toStdString(), "UART ch1 115200 8N1");
    EXPECT_EQ(entries->topLevelItem(1)->text(0).toStdString(), "I²C scl=ch7 sda=ch8 + 24xx EEPROM");
    EXPECT_EQ(entries->topLevelItem(1)->toolTip(0).toStdString(), StackText(w->Decoders()[1]));
    for (int column = 0; column < 2; ++column)
      EXPECT_GE(entries->header()->sectionSize(column), entries->header()->sectionSizeHint(column))
          << column;

    // uart hidden from the diagram; the list as it stands is what the next start finds.
    entries->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list = w->Decoders();
    EXPECT_FALSE(list[0].Shown);
    EXPECT_TRUE(list[1].Shown);
    ASSERT_TRUE(list[1].Upper.has_value());
  }
  DecodeFixture again(true);
  // Its session decodes and draws from the start; the window is made when it opens.
  auto* session = again.f.form->findChild<DecodeSession*>(QStringLiteral("DecodeSession"));
  ASSERT_NE(session, nullptr) << "made at start-up for the remembered list";
  EXPECT_EQ(again.f.form->findChild<DecodeWindow*>(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([session] { return session->DecodersKnown(); }, kDecodeWaitMs));
  EXPECT_EQ(session->Decoders(), list);
  Install(again.f, capture, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session->Decoding() && !session->Runs().empty(); },
                              kDecodeWaitMs));
  EXPECT_TRUE(again.additions->View().HasDiagramPainter()) << "i2c's boxes drawn";
  EXPECT_EQ(again.f.form->findChild<DecodeWindow*>(), nullptr);
  DecodeWindow* w = again.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(again.Status(w).endsWith(QLatin1String(" annotations."))) << again.Status(w).toStdString();
  EXPECT_TRUE(again.Column(w, AnnotationTable::DecoderColumn).contains(QStringLiteral("eeprom24xx")));

  // One decoder left: no Decoder column.
  auto* entries = again.Child<QTreeWidget>(w, "DecoderEntries");
  entries->setCurrentItem(entries->topLevelItem(1));
  w->Remove();
  ASSERT_TRUE(QTest::qWaitFor([&] { return again.Status(w).endsWith(QLatin1String("annotations.")); },
                              kDecodeWaitMs));
  EXPECT_EQ(w->Decoders().size(), 1u);
  EXPECT_TRUE(again.Child<QTableView>(w, "ResultsTable")->isColumnHidden(AnnotationTable::DecoderColumn));
  EXPECT_EQ(RememberedDecoders(), w->Decoders());
  // The rows chosen for the diagram are remembered too.
  std::vector<DecoderEntry> withRows = w->Decoders();
  withRows[0].Rows = {"rx-warnings"};
  RememberDecoders(withRows);
  EXPECT_EQ(RememberedDecoders(), withRows);
  RememberDecoders({});
}

// A write of 00 10 7A to an EEPROM: one address byte for the generic chip, two for a 24LC64.
// The chip chosen for the stacked decoder is run, kept with its entry and read back at start-up.
TEST(DecodeWindow, TheStackedDecodersOptionsAreRunAndRememberedAcrossRestarts) {
  SignalComposer composer(0xFF);
  AppendI2cWrite(composer, 6, 7, 10, 0x50, {0x00, 0x10, 0x7A});
  composer.Hold(40);
  const SampleBuffer capture = composer.Samples();
  const auto decodedWith = [&capture](DecodeFixture& d, DecodeWindow* w) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return d.Status(w).endsWith(QLatin1String("annotations.")); }, kDecodeWaitMs))
        << d.Status(w).toStdString();
    const QStringList texts = d.Column(w, AnnotationTable::TextColumn);
    const bool one = texts.contains(QStringLiteral("Word address byte: 00"));
    const bool two = texts.contains(QStringLiteral("Word address high byte: 00")) &&
                     texts.contains(QStringLiteral("Word address low byte: 10"));
    return one == two ? "unclear: " + texts.join(QLatin1Char('|')).toStdString()
                      : std::string(one ? "one address byte" : "two address bytes");
  };
  const auto chipControl = [](DecodeFixture& d, DecodeWindow* w) {
    auto* options = d.Child<DecoderSettings>(w, "StackedDecoderSettings");
    EXPECT_NE(options, nullptr);
    EXPECT_FALSE(options->isHidden()) << "the stacked decoder's options are shown";
    return options->findChild<QComboBox*>(QStringLiteral("Option_chip"));
  };
  std::vector<DecoderEntry> list;
  {
    DecodeFixture d;
    Install(d.f, capture, 0);
    DecodeWindow* w = d.OpenByShortcut();
    ASSERT_NE(w, nullptr);
    d.Choose(w, QStringLiteral("i2c"));
    d.SetChannel(w, "scl", 6);
    d.SetChannel(w, "sda", 7);
    EXPECT_TRUE(d.Child<DecoderSettings>(w, "StackedDecoderSettings")->isHidden())
        << "no stacked decoder, no options for one";
    auto* upper = d.Child<QComboBox>(w, "StackedDecoder");
    ASSERT_NE(upper, nullptr);
    upper->setCurrentIndex(upper->findData(QStringLiteral("eeprom24xx")));
    QComboBox* chip = chipControl(d, w);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->currentText(), QStringLiteral("generic")) << "preset with the default";
    w->Run();
    EXPECT_EQ(decodedWith(d, w), "one address byte");

    chip = chipControl(d, w);  // made anew for the entry the run shows
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->currentText(), QStringLiteral("generic"));
    chip->setCurrentIndex(chip->findText(QStringLiteral("microchip_24lc64")));
    ASSERT_EQ(chip->currentText(), QStringLiteral("microchip_24lc64"));
    w->Run();
    EXPECT_EQ(decodedWith(d, w), "two address bytes");
    list = w->Decoders();
    ASSERT_EQ(list.size(), 1u);
    const std::string text = StackText(list[0]);
    EXPECT_NE(text.find(",eeprom24xx:"), std::string::npos) << text;
    EXPECT_NE(text.find(":chip=microchip_24lc64"), std::string::npos) << text;
  }
  DecodeFixture again(true);
  Install(again.f, capture, 0);
  DecodeWindow* w = again.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Decoders(), list);
  EXPECT_EQ(decodedWith(again, w), "two address bytes");
  // Chosen in the list, the entry shows its stacked decoder's options in the form.
  auto* entries = again.Child<QTreeWidget>(w, "DecoderEntries");
  entries->setCurrentItem(entries->topLevelItem(0));
  QComboBox* chip = chipControl(again, w);
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->currentText(), QStringLiteral("microchip_24lc64"));
  RememberDecoders({});
}

// The paint-box rectangles where a shown decoder may draw: each drawn annotation's samples at
// the zoom, in the band of its drawn row.
struct DrawnArea {
  QRect Area;
  TColor Fill;
};
std::vector<DrawnArea> DrawnAreas(DecodeWindow* w, std::int32_t zoom, TColor background) {
  const DiagramAnnotations& diagram = w->Diagram();
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  std::vector<DrawnArea> areas;
  for (std::size_t i = 0; i < store->Size(); ++i)
    for (std::size_t r = 0; r < diagram.Rows().size(); ++r)
      if (diagram.Rows()[r].Decoder == store->Decoder(i) && diagram.Rows()[r].Row == store->Row(i)) {
        const Rect band = diagram.Band(r);
        areas.push_back({QRect(QPoint(static_cast<int>(store->Start(i)) * zoom, band.Top),
                               QPoint(static_cast<int>(store->End(i)) * zoom - 1, band.Bottom - 1)),
                         AnnotationColor(store->Class(i), background)});
      }
  return areas;
}

// Compares the diagram with the picture before anything was drawn on it: every changed pixel
// lies in the area of a drawn annotation, and each box fully in view is filled from its first
// sample's column to its last (the column at its right end parts it from its neighbour).
void ExpectBoxesOnly(FormFixture& f, DecodeWindow* w, const QImage& before, std::int32_t zoom) {
  const QImage after = f.form->PaintBox1->VisibleImage();
  const QRect shown = f.form->PaintBox1->ImageRect();
  ASSERT_EQ(after.size(), before.size());
  const std::vector<DrawnArea> areas = DrawnAreas(w, zoom, f.form->ScrollBox1->Color());
  int outside = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (after.pixel(x, y) != before.pixel(x, y)) {
        const QPoint p = QPoint(x, y) + shown.topLeft();
        if (std::ranges::none_of(areas, [&](const DrawnArea& a) { return a.Area.contains(p); }))
          ++outside;
      }
  EXPECT_EQ(outside, 0) << "pixels changed outside the drawn annotations";
  int boxes = 0;
  for (const auto& [a, fill] : areas) {
    if (!shown.contains(a)) continue;
    ++boxes;
    EXPECT_EQ(f.Pixel(a.left(), a.top()), fill) << a.left();
    EXPECT_EQ(f.Pixel(a.right() - 1, a.top()), fill) << a.right();
    EXPECT_EQ(f.Pixel(a.left(), a.top() - 1), FromPixel(before.pixel(a.left() - shown.left(),
                                                                      a.top() - 1 - shown.top())))
        << "the level above the box stays";
  }
  EXPECT_GE(boxes, 1) << "a box in view";
}

// UART on ch1 and ch2: ticked, its data boxes sit on the rows of rx and tx at 100 % and 800 %
// and nothing else changes; unticked, every pixel is as before.
TEST(DecodeWindow, DrawsShownDecodersOnTheirChannelsRowsAndNothingElse) {
  DecodeFixture d;
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kBit, {0x4B, 0x6F}, 60);
  AppendUart(composer, 1, kBit, {0x21}, 60);
  composer.Hold(200);
  Install(d.f, composer.Samples(), 0);
  QImage before[2];
  const std::int32_t zooms[2] = {1, 8};
  const auto atZoom = [&](int z) {
    (z == 0 ? d.f.form->N1001 : d.f.form->N8001)->trigger();
    d.f.form->ScrollBox1->SetHorzPosition(zooms[z] == 1 ? 0 : 60 * 8);
    d.f.form->PaintBox1->Repaint();
  };
  for (int z = 0; z < 2; ++z) {
    atZoom(z);
    before[z] = d.f.form->PaintBox1->VisibleImage().copy();
  }
  atZoom(0);

  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 0);
  d.SetChannel(w, "tx", 1);
  w->Run();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("33 annotations"))) << d.Status(w).toStdString();
  const DiagramAnnotations& diagram = w->Diagram();
  ASSERT_EQ(diagram.Rows().size(), 2u);
  EXPECT_EQ(diagram.Rows()[0].Channel, 0) << "rx-data on rx's row";
  EXPECT_EQ(diagram.Rows()[1].Channel, 1) << "tx-data on tx's row";
  const RowLayout layout = d.f.form->Layout();
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_GT(diagram.Band(r).Top, layout.HighY(static_cast<int>(r)));
    EXPECT_LT(diagram.Band(r).Bottom, layout.LowY(static_cast<int>(r)));
  }
  for (int z = 0; z < 2; ++z) {
    SCOPED_TRACE(zooms[z]);
    atZoom(z);
    ExpectBoxesOnly(d.f, w, before[z], zooms[z]);
  }
  // Over a box the tool tip tells of its annotation, beside it of the pulse as before; a click
  // on a box chooses its row in the table.
  atZoom(0);
  auto* tips = d.f.form->findChild<PulseToolTip*>(QStringLiteral("PulseToolTip"));
  ASSERT_NE(tips, nullptr);
  const std::vector<DrawnArea> areas = DrawnAreas(w, 1, d.f.form->ScrollBox1->Color());
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  std::size_t firstData = 0;
  while (firstData < store->Size() && store->Class(firstData) != "rx-data") ++firstData;
  ASSERT_LT(firstData, store->Size());
  const QPoint onBox((static_cast<int>(store->Start(firstData) + store->End(firstData)) / 2),
                     diagram.Band(0).Top + 2);
  const std::optional<PulseToolTip::Tip> tip = tips->TipAt(onBox);
  ASSERT_TRUE(tip.has_value());
  EXPECT_TRUE(tip->Text.startsWith(QLatin1String("uart: rx-data\n4B\nStart "))) << tip->Text.toStdString();
  EXPECT_TRUE(tip->Text.contains(QLatin1String(" us, duration "))) << tip->Text.toStdString();
  const std::optional<PulseToolTip::Tip> pulse = tips->TipAt(QPoint(onBox.x(), layout.HighY(3) + 5));
  ASSERT_TRUE(pulse.has_value());
  EXPECT_FALSE(pulse->Text.contains(QLatin1String("uart")));
  const int position = d.f.form->ScrollBox1->HorzPosition();
  QTest::mouseClick(d.f.form->PaintBox1, Qt::LeftButton, Qt::NoModifier, onBox);
  auto* table = d.Child<QTableView>(w, "ResultsTable");
  EXPECT_EQ(table->currentIndex().siblingAtColumn(AnnotationTable::TextColumn).data().toString(), "4B");
  EXPECT_EQ(d.f.form->ScrollBox1->HorzPosition(), position) << "the diagram stays";

  // Unticked: the diagram is as it was, pixel for pixel.
  d.Child<QTreeWidget>(w, "DecoderEntries")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  for (int z = 0; z < 2; ++z) {
    atZoom(z);
    EXPECT_EQ(d.f.form->PaintBox1->VisibleImage(), before[z]) << zooms[z];
  }
}

// UART with its RX only on ch1, and SPI on ch2..ch4 and ch8 with spiflash stacked on it: UART's
// one row sits in the middle of ch1's band, with no stripe kept for the TX it does not read;
// SPI's MOSI data and spiflash's commands (not its bits) share ch4's band; every drawn row has
// the height of the others, in pixels on the diagram.
TEST(DecodeWindow, DrawnRowsShareOneHeightAndLeaveNoStripeForAnUnusedChannel) {
  DecodeFixture d;
  SignalComposer composer(0xFF);
  composer.Set(1, true);
  AppendUart(composer, 0, kBit, {0x4B}, 40);
  AppendFlashCommands(composer, {2, 3, 7, 1}, 6);
  composer.Hold(50);
  Install(d.f, composer.Samples(), 0);
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 0);
  d.SetChannel(w, "tx", -1);
  w->Add();
  d.Choose(w, QStringLiteral("spi"));
  d.SetChannel(w, "clk", 2);
  d.SetChannel(w, "mosi", 3);
  d.SetChannel(w, "cs", 1);
  d.SetChannel(w, "miso", 7);
  auto* upper = d.Child<QComboBox>(w, "StackedDecoder");
  upper->setCurrentIndex(upper->findData(QStringLiteral("spiflash")));
  w->Add();
  ASSERT_TRUE(d.WaitUntilDecoded(w))
      << d.Status(w).toStdString();
  ASSERT_TRUE(d.Column(w, AnnotationTable::TextColumn)
                  .contains(QStringLiteral("Command: Read identification (RDID)")));

  const DiagramAnnotations& diagram = w->Diagram();
  std::vector<std::string> drawn;
  for (const DrawnRow& row : diagram.Rows()) {
    // One instance of each decoder: its name is its id.
    const DecoderInfo* info = w->Session().Info(row.Decoder);
    ASSERT_NE(info, nullptr) << row.Decoder;
    drawn.push_back(row.Decoder + "/" + info->Rows.at(static_cast<std::size_t>(row.Row)).Id +
                    "@ch" + std::to_string(row.Channel + 1));
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"uart/rx-data@ch1", "spi/miso-data@ch8",
                                             "spi/mosi-data@ch4", "spiflash/commands@ch4"}));
  ASSERT_EQ(diagram.Rows().size(), 4u);
  const RowLayout layout = d.f.form->Layout();
  const Rect uart = diagram.Band(0);
  EXPECT_LE(std::abs((uart.Top - layout.HighY(0)) - (layout.LowY(0) - uart.Bottom)), 1)
      << "in the middle of the band: " << uart.Top << ".." << uart.Bottom;

  // On the diagram: the fill of each row's first box, down the column left of its text.
  d.f.form->PaintBox1->Repaint();
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  std::vector<int> heights;
  for (std::size_t r = 0; r < diagram.Rows().size(); ++r) {
    const Rect band = diagram.Band(r);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < store->Size() && !first; ++i)
      if (store->Decoder(i) == diagram.Rows()[r].Decoder && store->Row(i) == diagram.Rows()[r].Row &&
          store->End(i) - store->Start(i) > 8)
        first = i;
    ASSERT_TRUE(first) << r;
    const int x = static_cast<int>(store->Start(*first)) + 1;
    const TColor fill = AnnotationColor(store->Class(*first), d.f.form->ScrollBox1->Color());
    int height = 0;
    for (int y = band.Top - 4; y < band.Bottom + 4; ++y) height += d.f.Pixel(x, y) == fill ? 1 : 0;
    heights.push_back(height);
  }
  EXPECT_GT(heights[0], 4);
  EXPECT_EQ(heights, std::vector<int>(heights.size(), heights[0]));
}

// I2C's start and stop span no sample: each is drawn as a mark of its own, 3 pixels wide about
// its edge, in its band and its class's colour, with the tool tip and the click of a box.
TEST(DecodeWindow, AnAnnotationOfNoLengthIsAMarkOfItsOwn) {
  DecodeFixture d;
  SignalComposer composer(0xFF);
  composer.Hold(40);
  AppendI2cWrite(composer, 6, 7, 10, 0x50, {0x30});
  composer.Hold(60);
  Install(d.f, composer.Samples(), 0);
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("i2c"));
  d.SetChannel(w, "scl", 6);
  d.SetChannel(w, "sda", 7);
  w->Run();
  ASSERT_TRUE(d.WaitUntilDecoded(w))
      << d.Status(w).toStdString();
  d.f.form->PaintBox1->Repaint();
  const DiagramAnnotations& diagram = w->Diagram();
  ASSERT_EQ(diagram.Rows().size(), 1u);
  const Rect band = diagram.Band(0);
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  auto* tips = d.f.form->findChild<PulseToolTip*>(QStringLiteral("PulseToolTip"));
  auto* table = d.Child<QTableView>(w, "ResultsTable");
  int points = 0;
  for (std::size_t i = 0; i < store->Size(); ++i) {
    if (store->Start(i) != store->End(i) || store->Row(i) != diagram.Rows()[0].Row) continue;
    ++points;
    const std::string cls(store->Class(i));
    SCOPED_TRACE(cls);
    const int x = static_cast<int>(store->Start(i));
    const TColor fill = AnnotationColor(cls, d.f.form->ScrollBox1->Color());
    const int y = (band.Top + band.Bottom) / 2;
    for (const int column : {x - 1, x, x + 1}) {
      EXPECT_EQ(d.f.Pixel(column, y), fill) << column;
      EXPECT_EQ(d.f.Pixel(column, band.Top), fill) << column;
    }
    const std::optional<PulseToolTip::Tip> tip = tips->TipAt(QPoint(x + 1, y));
    ASSERT_TRUE(tip.has_value());
    EXPECT_TRUE(tip->Text.startsWith(QString::fromStdString("i2c: " + cls + "\n")))
        << tip->Text.toStdString();
    QTest::mouseClick(d.f.form->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(x - 1, y));
    EXPECT_EQ(table->currentIndex().siblingAtColumn(AnnotationTable::ClassColumn).data().toString(),
              QString::fromStdString(cls));
  }
  EXPECT_EQ(points, 2) << "the start and the stop";
}

// A byte searched among the drawn decoders: the number of matches, then F3 in the main window
// and Return in the field go from the middle of the view to each match in time order, centred
// as Goto centres, its row chosen; past the last the search wraps and says so.
TEST(DecodeWindow, SearchVisitsTheMatchesInTimeOrderAndWraps) {
  DecodeFixture d;
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kBit, {0x41, 0x10, 0x41, 0x41, 0x20}, 300);
  composer.Hold(300);
  Install(d.f, composer.Samples(), 0);
  d.f.form->N8001->trigger();
  d.f.form->ScrollBox1->SetHorzPosition(0);
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 0);
  w->Run();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("55 annotations"))) << d.Status(w).toStdString();

  auto* field = d.Child<QLineEdit>(w, "SearchField");
  field->setText(QStringLiteral("'A'"));
  EXPECT_EQ(d.Child<QLabel>(w, "SearchCount")->text(), "3 matches");
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  std::vector<std::uint64_t> starts;
  for (std::size_t i = 0; i < store->Size(); ++i)
    if (store->Class(i) == "rx-data" && store->Text(i, 0) == "41") starts.push_back(store->Start(i));
  ASSERT_EQ(starts.size(), 3u);
  FormView& view = d.additions->View();
  const auto centred = [&](std::uint64_t start) {
    const int kept = d.f.form->ScrollBox1->HorzPosition();
    view.CentreOn(static_cast<std::int32_t>(start) * 8);
    const int position = d.f.form->ScrollBox1->HorzPosition();
    d.f.form->ScrollBox1->SetHorzPosition(kept);
    return position;
  };
  auto* table = d.Child<QTableView>(w, "ResultsTable");
  const auto chosenStart = [&] {
    const auto* rows = static_cast<const AnnotationTable*>(table->model());
    return store->Start(rows->AnnotationAt(table->currentIndex().row()));
  };
  d.f.form->activateWindow();
  for (const std::size_t k : {0, 1, 2}) {
    QTest::keyClick(d.f.form.get(), Qt::Key_F3);
    EXPECT_EQ(d.f.form->ScrollBox1->HorzPosition(), centred(starts[k])) << k;
    EXPECT_EQ(chosenStart(), starts[k]) << k;
    EXPECT_FALSE(d.Status(w).contains(QLatin1String("wrapped"))) << k;
  }
  QTest::keyClick(d.f.form.get(), Qt::Key_F3);
  EXPECT_EQ(chosenStart(), starts[0]);
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("wrapped to the first"))) << d.Status(w).toStdString();
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(chosenStart(), starts[2]);
  EXPECT_EQ(d.f.form->ScrollBox1->HorzPosition(), centred(starts[2]));
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("wrapped to the last"))) << d.Status(w).toStdString();
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(chosenStart(), starts[1]);

  // The overview marks where uart has annotations, on ch1's row, and each match.
  std::vector<std::uint64_t> marked;
  bool stretches = false;
  for (const DecodedMark& mark : view.DecodedMarks()) {
    EXPECT_EQ(mark.Channel, 0);
    if (mark.Match) marked.push_back(mark.Start);
    else stretches = true;
  }
  EXPECT_TRUE(stretches);
  EXPECT_EQ(marked, starts);
  auto* overview = d.f.form->findChild<OverviewWindow*>();
  ASSERT_NE(overview, nullptr);
  overview->Open();
  // The strip and the ticks are drawn in the overview's diagram part, beside the channel names
  // and above the time axis.
  const QRect area = overview->DiagramArea();
  const QImage picture = overview->grab().toImage().copy(area);
  const OverviewScale scale(static_cast<std::int64_t>(store->Size() > 0 ? view.Capture().Samples->size() : 0),
                            picture.width());
  const int column = scale.ColumnsOf(static_cast<std::int64_t>(starts[1]), static_cast<std::int64_t>(starts[1]) + 1).Left;
  const OverviewRows rows{picture.height()};
  EXPECT_EQ(QColor(picture.pixel(column, rows.Top(1) - 2)), QColor(0xE0, 0x60, 0x00)) << "a match";
  const int beforeAll = scale.ColumnsOf(0, 1).Left;
  EXPECT_NE(QColor(picture.pixel(beforeAll, rows.Top(1) - 2)), QColor(0x30, 0x90, 0xE0))
      << "no strip where nothing was decoded";
  overview->close();

  // A hidden decoder is not searched; a text is found in any of an annotation's texts.
  field->setText(QStringLiteral("stop"));
  EXPECT_NE(d.Child<QLabel>(w, "SearchCount")->text(), "0 matches");
  d.Child<QTreeWidget>(w, "DecoderEntries")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(d.Child<QLabel>(w, "SearchCount")->text(), "0 matches");
}

// A byte value finds the annotations that carry a whole byte, as many as the decoders' byte
// classes hold of it (UART's data, I2C's address and data), never a data bit whose text is "0"
// or "1". A letter that finds no text tells what it finds as a byte.
TEST(DecodeWindow, AByteValueFindsWholeBytesNotBits) {
  DecodeFixture d;
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kBit, {0x30, 0x00, 0x31, 0x48, 0x30}, 60);
  AppendI2cWrite(composer, 6, 7, 10, 0x50, {0x30, 0x01});
  composer.Hold(100);
  Install(d.f, composer.Samples(), 0);
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 0);
  w->Add();
  d.Choose(w, QStringLiteral("i2c"));
  d.SetChannel(w, "scl", 6);
  d.SetChannel(w, "sda", 7);
  w->Add();
  ASSERT_TRUE(d.WaitUntilDecoded(w))
      << d.Status(w).toStdString();

  // What the data classes hold of each byte, as `-A uart=rx-data,i2c=address-write:data-write`
  // would list them.
  const std::shared_ptr<const AnnotationStore> store = w->Results();
  const auto inDataClasses = [&](std::uint8_t byte) {
    const std::string hex = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper().toStdString();
    int count = 0;
    for (std::size_t i = 0; i < store->Size(); ++i)
      if ((store->Class(i) == "rx-data" || store->Class(i) == "address-write" ||
           store->Class(i) == "data-write") &&
          store->Text(i, store->TextCount(i) - 1) == hex)
        ++count;
    return count;
  };
  struct Case {
    const char* typed;
    std::uint8_t byte;
  };
  const Case cases[] = {{"0x30", 0x30}, {"'0'", 0x30}, {"48", 0x30}, {"0x00", 0x00},
                        {"0x01", 0x01}, {"0x31", 0x31}, {"0x50", 0x50}};
  auto* field = d.Child<QLineEdit>(w, "SearchField");
  auto* count = d.Child<QLabel>(w, "SearchCount");
  for (const Case& c : cases) {
    const int expected = inDataClasses(c.byte);
    ASSERT_GT(expected, 0) << c.typed;
    field->setText(QLatin1String(c.typed));
    EXPECT_EQ(count->text().toStdString(),
              expected == 1 ? "1 match" : std::to_string(expected) + " matches")
        << c.typed;
  }
  field->setText(QStringLiteral("H"));
  EXPECT_EQ(count->text().toStdString(), "0 matches ('H' finds 1)");
  field->setText(QStringLiteral("q"));
  EXPECT_EQ(count->text().toStdString(), "0 matches");
}

// cc1101 stacked on SPI without its MISO fails (Debian's decoder raises an error it never
// defined): the window keeps SPI's annotations and marks the decoder with the library's reason.
TEST(DecodeWindow, AFailingUpperDecoderKeepsWhatWasDecodedAndIsMarked) {
  DecodeFixture d;
  SignalComposer composer;
  composer.Set(2, true);
  AppendFlashCommands(composer, {0, 1, 7, 2}, 4);
  composer.Hold(50);
  Install(d.f, composer.Samples(), 0);
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("spi"));
  d.SetChannel(w, "clk", 0);
  d.SetChannel(w, "mosi", 1);
  d.SetChannel(w, "cs", 2);
  d.SetChannel(w, "miso", -1);
  auto* upper = d.Child<QComboBox>(w, "StackedDecoder");
  ASSERT_GE(upper->findData(QStringLiteral("cc1101")), 0);
  upper->setCurrentIndex(upper->findData(QStringLiteral("cc1101")));
  w->Run();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("annotations")) ||
              QTest::qWaitFor([&] { return d.Status(w).contains(QLatin1String("failed")); },
                              kDecodeWaitMs))
      << d.Status(w).toStdString();
  EXPECT_TRUE(d.Status(w).contains(QLatin1String("cc1101 failed at sample "))) << d.Status(w).toStdString();
  const QString result = d.Child<QTreeWidget>(w, "DecoderEntries")->topLevelItem(0)->text(1);
  EXPECT_TRUE(result.startsWith(QLatin1String("cc1101 failed at sample "))) << result.toStdString();
  EXPECT_TRUE(result.contains(QLatin1String("NameError: name 'ChannelError' is not defined")))
      << result.toStdString();
  const QStringList texts = d.Column(w, AnnotationTable::TextColumn);
  EXPECT_TRUE(texts.contains(QStringLiteral("9F"))) << "SPI's annotations are kept";
}

TEST(DecodeWindow, ReportsWhatCannotBeDecodedAndCancelsOnClose) {
  DecodeFixture d;
  Install(d.f, UartCapture({0x41}, 0, 50), 7);  // from a file: no time base
  DecodeWindow* w = d.OpenByShortcut();
  d.Choose(w, QStringLiteral("i2c"));
  w->Run();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("Not decoded: ")));
  EXPECT_TRUE(d.Status(w).contains(QStringLiteral("frequency index 7"))) << d.Status(w).toStdString();

  d.SetChannel(w, "sda", 0);  // scl is ch1 too
  Install(d.f, UartCapture({0x41}, 0, 50), 0);
  d.Choose(w, QStringLiteral("i2c"));
  d.SetChannel(w, "scl", 1);
  d.SetChannel(w, "sda", 1);
  w->Run();
  ASSERT_TRUE(d.WaitForStatus(w, QStringLiteral("Not decoded: ch2 is assigned twice")))
      << d.Status(w).toStdString();

  // A long run, then the window closes: nothing of it arrives afterwards.
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kBit, std::vector<std::uint8_t>(6000, 0x55), 10);
  Install(d.f, composer.Samples(), 0);
  d.Choose(w, QStringLiteral("uart"));
  d.SetChannel(w, "rx", 0);
  w->Run();
  EXPECT_TRUE(d.Child<QProgressBar>(w, "DecodeProgress")->isVisible());
  w->close();
  QTest::qWait(300);
  EXPECT_EQ(d.Column(w, AnnotationTable::TextColumn).size(), 0);
  EXPECT_FALSE(d.Child<QProgressBar>(w, "DecodeProgress")->isVisible());
}

}  // namespace
}  // namespace kvx::decode
