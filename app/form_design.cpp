// The controls of the main window, as its form lays them out, and the binding of their
// events to the handlers.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/sdimain.h"
#include "cursors/cursor_model.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"
#include "platform/splitter.h"
#include "platform/status_bar.h"
#include "view/label_column.h"

namespace kvx {

namespace {

// Owned by owner, with the form's field name as its object name so it can be looked up by name.
QAction* MakeAction(QObject* owner, const char* name, const QString& text) {
  auto* action = new QAction(text, owner);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// The check state is kept by the action itself. This is used for the zoom levels and the cursor
// switches.
QAction* MakeCheckItem(QObject* owner, const char* name, const QString& text) {
  QAction* action = MakeAction(owner, name, text);
  action->setCheckable(true);
  return action;
}

}  // namespace

void TSDIAppForm::BuildFormDesign() {
  setObjectName(QStringLiteral("SDIAppForm"));
  // The starting size is 586 by 441 pixels.
  resize(586, 441);

  // Actions of ActionList1.
  FileNew1 = MakeAction(this, "FileNew1", QStringLiteral("&New"));
  FileNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // New is in no menu or toolbar, so it is added to the window itself; an action's shortcut only
  // fires while the action belongs to a visible widget.
  addAction(FileNew1);  // reachable only by its shortcut
  FileOpen1 = MakeAction(this, "FileOpen1", QStringLiteral("&Open"));
  // Icons are picked by index in ImageList1. The toolbar buttons below use the same indices (7
  // Open, 8 Save), so a menu item and its button show the same picture.
  FileOpen1->setIcon(ImageList1.Icon(7));
  FileOpen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  FileSave1 = MakeAction(this, "FileSave1", QStringLiteral("&Save"));
  FileSave1->setIcon(ImageList1.Icon(8));
  FileSave1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  FileSaveAs1 = MakeAction(this, "FileSaveAs1", QStringLiteral("Save &As..."));
  FileExit1 = MakeAction(this, "FileExit1", QStringLiteral("E&xit"));
  HelpAbout1 = MakeAction(this, "HelpAbout1", QStringLiteral("&About..."));

  // MainMenu1.
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  setMenuBar(MainMenu1);
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  // The File menu shows Open, Save and Save As but not New.
  File1->addActions({FileOpen1, FileSave1, FileSaveAs1});
  File1->addSeparator();
  File1->addAction(FileExit1);

  Options1 = MainMenu1->addMenu(QStringLiteral("&Options"));
  Options1->setObjectName(QStringLiteral("Options1"));
  Zoom1 = Options1->addMenu(QStringLiteral("&Zoom"));
  Zoom1->setObjectName(QStringLiteral("Zoom1"));
  // The four levels match Zoom()'s 1, 2, 4 or 8 pixels per sample. They are not in an action
  // group, so nothing here makes them exclusive.
  N1001 = MakeCheckItem(this, "N1001", QStringLiteral("100%"));
  N2001 = MakeCheckItem(this, "N2001", QStringLiteral("200%"));
  N4001 = MakeCheckItem(this, "N4001", QStringLiteral("400%"));
  N8001 = MakeCheckItem(this, "N8001", QStringLiteral("800%"));
  Zoom1->addActions({N1001, N2001, N4001, N8001});
  Xcursor1 = MakeCheckItem(this, "Xcursor1", QStringLiteral("&X-cursor"));
  Ycursor1 = MakeCheckItem(this, "Ycursor1", QStringLiteral("&Y-cursor"));
  Zcursor1 = MakeCheckItem(this, "Zcursor1", QStringLiteral("&Z-cursor"));
  Options1->addActions({Xcursor1, Ycursor1, Zcursor1});
  Options1->addSeparator();
  Settings1 = MakeAction(this, "Settings1", QStringLiteral("&Settings"));
  Settings1->setIcon(ImageList1.Icon(20));
  GO1 = MakeAction(this, "GO1", QStringLiteral("&GO"));
  GO1->setIcon(ImageList1.Icon(21));
  STOP1 = MakeAction(this, "STOP1", QStringLiteral("&STOP"));
  STOP1->setIcon(ImageList1.Icon(22));
  // STOP starts disabled, as its toolbar twin ToolButton20 does below.
  STOP1->setEnabled(false);
  Options1->addActions({Settings1, GO1, STOP1});
  Options1->addSeparator();
  Preferences1 = MakeAction(this, "Preferences1", QStringLiteral("&Preferences"));
  Preferences1->setIcon(ImageList1.Icon(26));
  Options1->addAction(Preferences1);

  Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  Help1->addAction(HelpAbout1);

  // ToolBar1: flat buttons 24 wide, hints shown, no wrapping.
  ToolBar1 = new QToolBar(QStringLiteral("Tools"), this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setFixedHeight(28);
  ToolBar1->setContentsMargins(5, 0, 0, 0);
  // Hides the toolbar's own toggle action. With NoContextMenu on the window, a right click on the
  // toolbar offers no menu that could hide it.
  ToolBar1->toggleViewAction()->setVisible(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  // Each call adds its button at the end of ToolBar1, so the order of the calls below is the bar's
  // order from left to right. The number is the picture's index in ImageList1.
  const auto button = [&](const char* name, const char* hint, int image) {
    auto* b = new ToolButton(ImageList1, QString::fromLatin1(name), QString::fromLatin1(hint),
                             image, ToolBar1);
    ToolBar1->addWidget(b);
    return b;
  };
  // Separators get object names too, continuing the buttons' numbering.
  const auto separator = [&](const char* name) {
    ToolBar1->addSeparator()->setObjectName(QString::fromLatin1(name));
  };
  ToolButton1 = button("ToolButton1", "Open", 7);
  ToolButton2 = button("ToolButton2", "Save", 8);
  separator("ToolButton3");
  ToolButton4 = button("ToolButton4", "Zoom In", 16);
  ToolButton6 = button("ToolButton6", "Zoom Out", 15);
  separator("ToolButton7");
  ToolButton8 = button("ToolButton8", "X cursor ON/OFF", 17);
  ToolButton9 = button("ToolButton9", "Y cursor ON/OFF", 18);
  ToolButton10 = button("ToolButton10", "Z cursor ON/OFF", 19);
  // Only the three cursor switches keep a pressed state.
  for (ToolButton* b : {ToolButton8, ToolButton9, ToolButton10}) b->setCheckable(true);
  separator("ToolButton12");
  ToolButton11 = button("ToolButton11", "Set Active Cursor", -1);
  separator("ToolButton16");
  ToolButton13 = button("ToolButton13", "Goto X", 23);
  ToolButton14 = button("ToolButton14", "Goto Y", 24);
  ToolButton15 = button("ToolButton15", "Goto Z", 25);
  separator("ToolButton17");
  ToolButton18 = button("ToolButton18", "Settings", 20);
  ToolButton19 = button("ToolButton19", "GO", 21);
  ToolButton20 = button("ToolButton20", "STOP", 22);
  separator("ToolButton21");
  for (ToolButton* b : {ToolButton11, ToolButton13, ToolButton14, ToolButton15, ToolButton20})
    b->setEnabled(false);

  // A sunken plain-text panel after the last separator that shows the capture's settings. With a
  // fixed size policy it keeps its size hint on the toolbar.
  stSettings = new QLabel(ToolBar1);
  stSettings->setObjectName(QStringLiteral("stSettings"));
  stSettings->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  stSettings->setTextFormat(Qt::PlainText);
  stSettings->setAccessibleDescription(QStringLiteral("Settings of the capture"));
  // The font is pinned at 13 pixels, so the panel's size does not follow the desktop's font
  // settings.
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(13);
  stSettings->setFont(tahoma);
  stSettings->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ToolBar1->addWidget(stSettings);

  // The client area: labels and buttons on the left, the splitter, the diagram.
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  Splitter1 = new Splitter(Qt::Horizontal, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setOpaqueResize(true);
  Splitter1->setChildrenCollapsible(false);  // no snapping shut
  Splitter1->setHandleWidth(3);
  // Stretch 1 gives the splitter all spare height of the column; the status bar below keeps only
  // its own.
  column->addWidget(Splitter1, 1);

  auto* labelsBox = new PanelBox(Splitter1);
  labelsBox->setObjectName(QStringLiteral("ScrollBox2"));
  labelsBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // A minimum of one pixel, together with non-collapsible children, lets either side be narrowed
  // almost completely without snapping shut.
  labelsBox->setMinimumWidth(1);
  ScrollBox2 = labelsBox;

  ScrollBox1 = new ScrollBox(Splitter1);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  ScrollBox1->setMinimumWidth(1);
  // The diagram is drawn into PaintBox1, which ScrollBox1 scrolls; paint-box coordinates are those
  // of this widget.
  PaintBox1 = new PaintBox(ScrollBox1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setCursor(Qt::CrossCursor);
  PaintBox1->setAccessibleName(QStringLiteral("Timing diagram"));
  ScrollBox1->setWidget(PaintBox1);
  Splitter1->addWidget(ScrollBox2);
  Splitter1->addWidget(ScrollBox1);
  // On resizing, only the diagram grows or shrinks. The label column starts at kLabelColumnWidth
  // and keeps it, and the diagram gets the rest.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({kLabelColumnWidth, 1000});
  // Handle 1 lies between the two panes; a QSplitter never shows its handle 0.
  Splitter1->handle(1)->setAccessibleName(QStringLiteral("Width of the channel label column"));

  // Ten panels from left to right, each a width in pixels and an accessible name.
  StatusBar = new kvx::StatusBar({{60, QStringLiteral("Zoom")},
                                  {60, QStringLiteral("Time at the pointer")},
                                  {70, QStringLiteral("X cursor")},
                                  {70, QStringLiteral("Y cursor")},
                                  {70, QStringLiteral("Z cursor")},
                                  {90, QStringLiteral("X-Y difference")},
                                  {90, QStringLiteral("X-Z difference")},
                                  {90, QStringLiteral("Y-Z difference")},
                                  {100, QStringLiteral("Progress")},
                                  {70, QStringLiteral("Acquisition")}},
                                 central);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  column->addWidget(StatusBar);

  // The channel buttons; the labels beside them are made with the rest of the run-time state.
  for (int k = 0; k < kChannelCount; ++k) {
    // Numbered from 1 in name and number, and placed in the label column's scrolling contents.
    ChannelButtons[k] =
        new SpeedButton(QStringLiteral("SpeedButton%1").arg(k + 1), k + 1, labelsBox->Contents());
  }
  Image1 = MakeGlyphPicture(GlyphImage::Image1);
  Image2 = MakeGlyphPicture(GlyphImage::Image2);
  Image3 = MakeGlyphPicture(GlyphImage::Image3);
  Image4 = MakeGlyphPicture(GlyphImage::Image4);
  Image5 = MakeGlyphPicture(GlyphImage::Image5);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Precise timing keeps the intervals to the millisecond instead of letting Qt coarsen them. The
  // timer is not started here; each timeout calls Timer1Timer.
  Timer1->setTimerType(Qt::PreciseTimer);
}

void TSDIAppForm::ConnectHandlers() {
  connect(FileNew1, &QAction::triggered, this, &TSDIAppForm::FileNew1Execute);
  connect(FileOpen1, &QAction::triggered, this, &TSDIAppForm::FileOpen1Execute);
  connect(FileSave1, &QAction::triggered, this, &TSDIAppForm::FileSave1Execute);
  // Save As runs the same handler as Save.
  connect(FileSaveAs1, &QAction::triggered, this, &TSDIAppForm::FileSave1Execute);
  connect(FileExit1, &QAction::triggered, this, &TSDIAppForm::FileExit1Execute);
  connect(HelpAbout1, &QAction::triggered, this, &TSDIAppForm::HelpAbout1Execute);
  // The Open and Save buttons trigger the actions rather than the handlers, so they act exactly as
  // the menu items and the shortcuts do.
  connect(ToolButton1, &QToolButton::clicked, FileOpen1, &QAction::trigger);
  connect(ToolButton2, &QToolButton::clicked, FileSave1, &QAction::trigger);

  connect(ToolButton4, &QToolButton::clicked, this, &TSDIAppForm::ToolButton4Click);
  connect(ToolButton6, &QToolButton::clicked, this, &TSDIAppForm::ToolButton6Click);
  connect(N1001, &QAction::triggered, this, &TSDIAppForm::N1001Click);
  connect(N2001, &QAction::triggered, this, &TSDIAppForm::N2001Click);
  connect(N4001, &QAction::triggered, this, &TSDIAppForm::N4001Click);
  connect(N8001, &QAction::triggered, this, &TSDIAppForm::N8001Click);
  // The member-function pointers are indexed by channel, so button k calls the handler numbered k
  // + 1: ChannelButtons[0] calls SpeedButton1Click.
  void (TSDIAppForm::*const speedButtonClicks[kChannelCount])() = {
      &TSDIAppForm::SpeedButton1Click, &TSDIAppForm::SpeedButton2Click,
      &TSDIAppForm::SpeedButton3Click, &TSDIAppForm::SpeedButton4Click,
      &TSDIAppForm::SpeedButton5Click, &TSDIAppForm::SpeedButton6Click,
      &TSDIAppForm::SpeedButton7Click, &TSDIAppForm::SpeedButton8Click};
  for (int k = 0; k < kChannelCount; ++k)
    connect(ChannelButtons[k], &QToolButton::clicked, this, speedButtonClicks[k]);

  connect(ToolButton8, &QToolButton::clicked, this, &TSDIAppForm::ToolButton8Click);
  connect(ToolButton9, &QToolButton::clicked, this, &TSDIAppForm::ToolButton9Click);
  connect(ToolButton10, &QToolButton::clicked, this, &TSDIAppForm::ToolButton10Click);
  // A checkable menu item has already toggled itself when it is triggered; the handlers do
  // the toggling themselves, so the item's state is put back first.
  const auto menuToggle = [this](QAction* item, void (TSDIAppForm::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
      // Example: an unchecked X-cursor item is clicked, Qt checks it and sends checked true.
      // setChecked(false) undoes that, and Xcursor1Click then sets the new state.
      item->setChecked(!checked);
      (this->*handler)();
    });
  };
  menuToggle(Xcursor1, &TSDIAppForm::Xcursor1Click);
  menuToggle(Ycursor1, &TSDIAppForm::Ycursor1Click);
  menuToggle(Zcursor1, &TSDIAppForm::Zcursor1Click);
  connect(ToolButton11, &QToolButton::clicked, this, &TSDIAppForm::ToolButton11Click);
  // The picture names the active cursor; assistive technology hears it in words.
  connect(ToolButton11, &ToolButton::ImageIndexChanged, this, [this](int imageIndex) {
    ToolButton11->setAccessibleDescription(
        QString::fromStdString(ActiveCursorDescription(imageIndex)));
  });
  connect(ToolButton13, &QToolButton::clicked, this, &TSDIAppForm::ToolButton13Click);
  connect(ToolButton14, &QToolButton::clicked, this, &TSDIAppForm::ToolButton14Click);
  connect(ToolButton15, &QToolButton::clicked, this, &TSDIAppForm::ToolButton15Click);

  // PaintBox1 takes plain callbacks rather than signals; each lambda hands the same button,
  // modifiers and coordinates to the form's handler.
  PaintBox1->OnPaint = [this] { PaintBox1Paint(); };
  // Asked at each paint, so the diagram's background follows ScrollBox1's colour whenever it
  // changes.
  PaintBox1->BackgroundColor = [this] { return ScrollBox1->Color(); };
  PaintBox1->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    PaintBox1MouseDown(b, s, x, y);
  };
  PaintBox1->OnMouseMove = [this](Qt::KeyboardModifiers s, int x, int y) {
    PaintBox1MouseMove(s, x, y);
  };
  PaintBox1->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    PaintBox1MouseUp(b, s, x, y);
  };
  StatusBar->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    StatusBarMouseDown(b, s, x, y);
  };

  connect(ToolButton18, &QToolButton::clicked, this, &TSDIAppForm::ToolButton18Click);
  connect(Settings1, &QAction::triggered, this, &TSDIAppForm::Settings1Click);
  connect(ToolButton19, &QToolButton::clicked, this, &TSDIAppForm::ToolButton19Click);
  connect(GO1, &QAction::triggered, this, &TSDIAppForm::GO1Click);
  connect(ToolButton20, &QToolButton::clicked, this, &TSDIAppForm::ToolButton20Click);
  connect(STOP1, &QAction::triggered, this, &TSDIAppForm::STOP1Click);
  connect(Timer1, &QTimer::timeout, this, &TSDIAppForm::Timer1Timer);
  connect(Preferences1, &QAction::triggered, this, &TSDIAppForm::Preferences1Click);

  // Scrolling, or a change in the size of the visible part, reaches ViewScrolled.
  connect(ScrollBox1, &ScrollBox::ViewChanged, this, &TSDIAppForm::ViewScrolled);

  // appEvKVX: the application's activation events.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            // Only becoming active calls appEvKVXActivate; becoming inactive, hidden or suspended
            // does nothing.
            if (state == Qt::ApplicationActive) appEvKVXActivate();
          });
}

}  // namespace kvx
