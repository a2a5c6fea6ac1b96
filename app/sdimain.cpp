/*
 * Builds the main window and its starting state. The constructor sets the settings and the row
 * layout from the screen height, creates a label and trigger button per channel row, and sets up
 * the progress bar and status texts. It installs the serial port and ends with FormCreate, which
 * checks the screen, prepares the diagram's pen, sizes and maximises the window and shows the
 * untitled title.
 */
#include "app/sdimain.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include "app/app_info.h"
#include "capture/build_traces.h"
#include "cursors/cursor_model.h"
#include "device/acquisition.h"
#include "device/window_acquisition_host.h"
#include "dialogs/about.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"
#include "platform/serial_port.h"
#include "platform/status_bar.h"
#include "platform/ui_services.h"
#include "view/label_column.h"
#include "view/zoom.h"

namespace kvx {

TSDIAppForm::TSDIAppForm(UiServices& ui, QWidget* parent) : QMainWindow(parent), ui_(ui) {
  BuildFormDesign();
  ConnectHandlers();

  // Traces, samples, cursor lines and positions, the drag flag and both zoom values start
  // empty, -1, false and 1 (member initialisers).
  ActiveSettings = CaptureSettings{0, 1024, AutoCmp, "COM1"};
  PendingSettings = ActiveSettings;

  // The vertical layout is fixed once, from the height of the screen.
  const RowLayout layout = RowLayout::FromScreenHeight(ui_.ScreenSize().height());
  // Keeping both values lets Layout() rebuild the same RowLayout later without asking the screen
  // again.
  RowPitch = layout.RowPitch;
  TraceAmplitude = layout.TraceAmplitude;

  LevelImages = {&Image1, &Image2};
  EdgeImages = {&Image3, &Image4};

  QWidget* labelParent = ScrollBox2->Contents();
  for (int k = 0; k < kChannelCount; ++k) {
    auto* label = new QLabel(QString::fromStdString(ChannelLabelText(k)), labelParent);
    label->setObjectName(QStringLiteral("ChannelLabel%1").arg(k + 1));
    label->setFont(QFont(QLatin1String(kChannelLabelFont), kChannelLabelPoints));
    QPalette palette = label->palette();
    palette.setColor(
        QPalette::WindowText,
        QColor(RedOf(kChannelLabelColor), GreenOf(kChannelLabelColor), BlueOf(kChannelLabelColor)));
    label->setPalette(palette);
    label->adjustSize();
    label->move(kChannelLabelLeft, layout.RowTop(k));
    ChannelLabels[k] = label;

    // The button shares row k's top with its label and sits at x 50 as a 22 by 22 square.
    ChannelButtons[k]->setGeometry(50, layout.RowTop(k), 22, 22);
    ChannelButtons[k]->SetGlyph(Image1);
    TriggerLevels[k] = 0;
  }

  XCursorColor = clRed;
  YCursorColor = clGreen;
  ZCursorColor = clBlue;

  RowSeparators = MakeRowSeparators(layout, 0);

  // The progress bar lies in status panel 8, with a margin of 2 pixels.
  ProgressBar = new kvx::ProgressBar(StatusBar);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setAccessibleName(QStringLiteral("Acquisition progress"));
  // Starting 2 pixels in and 2 narrower, the bar ends where the panel ends: a panel at 600, 120
  // wide, gives a bar from 602, 118 wide.
  ProgressBar->setGeometry(StatusBar->PanelLeft(8) + 2, 2, StatusBar->Panel(8)->width() - 2, 16);
  // BufferSize is the 1024 set above, so the bar starts at 0 of 1024.
  ProgressBar->SetMaximum(static_cast<int>(ActiveSettings.BufferSize));
  ProgressBar->SetPosition(0);

  XYShowsTime = true;
  XZShowsTime = true;
  YZShowsTime = true;

  ShowSettingsSummary();
  ToolButton11->setAccessibleDescription(
      QString::fromStdString(ActiveCursorDescription(ToolButton11->ImageIndex())));
  ShowDiagramDescription();
  SetSerialLink(std::make_unique<SerialPort>());
  FormCreate();
}

// Defined here because the unique_ptr members hold forward-declared types, which must be complete
// where they are destroyed.
TSDIAppForm::~TSDIAppForm() = default;

void TSDIAppForm::FormCreate() {
  const QSize screen = ui_.ScreenSize();
  // Either side below the minimum, for example 1024 by 576, brings the message and then the
  // request to terminate.
  if (screen.width() < 800 || screen.height() < 600) {
    ui_.MessageDlg(MessageKind::Information,
                   QStringLiteral("Required screen resolution is minimum 800*600\n"
                                  "Change resolution and run Korvex again."),
                   mbOK);
    ui_.TerminateApplication();
  }

  PaintBox1->resize(0, PaintBox1->height());
  // With this pen, drawing the same line twice restores the background, since NOT(NOT(B XOR P) XOR
  // P) equals B.
  PaintBox1->canvas().Pen.Mode = PenMode::pmNotXor;
  ScrollBox1->SetColor(clCream);
  PaintBox1->canvas().Pen.Color = clBlack;

  UpdateZoomMenu();

  for (const CursorId cursor : kCursorIds) {
    const CursorPanel& panel = PanelOf(cursor);
    StatusBar->SetPanelText(
        panel.Panel, QString::fromUtf8(panel.NoneText.data(), qsizetype(panel.NoneText.size())));
  }

  // Without a window manager (a virtual display) the maximised state alone changes nothing,
  // so the window is also given the size of the screen.
  resize(screen);
  setWindowState(windowState() | Qt::WindowMaximized);

  CurrentFileName = QStringLiteral("Untitled.kvx");
  ShowWindowTitle();

  PaintBox1->resize(2, PaintBoxHeight(screen.height()));
}

void TSDIAppForm::ShowWindowTitle() {
  // FormWindowView treats each title change made here as a possible rename of the shown capture.
  setWindowTitle(CurrentFileName + QStringLiteral(" - ") + QLatin1String(kApplicationTitle));
}

void TSDIAppForm::FileNew1Execute() {}

void TSDIAppForm::FileExit1Execute() { close(); }

void TSDIAppForm::HelpAbout1Execute() {
  // Does nothing until SetAboutBox has supplied a box.
  if (AboutBox != nullptr) ui_.ExecModal(*AboutBox);
}

}  // namespace kvx
