#pragma once
// The main window: it owns all state of the program — the capture, its traces, the settings,
// the trigger pattern, the cursors, the zoom and the acquisition — and its handlers keep the
// names of the controls and events they serve. Each handler lives in the folder of the
// subsystem it belongs to; this header is the one place that lists them all.
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "capture/row_layout.h"
#include "capture/samples.h"
#include "capture/trace_segment.h"
#include "cursors/cursor_model.h"
#include "files/file_io.h"
#include "platform/buttons.h"
#include "platform/image_list.h"
#include "settings/capture_settings.h"
#include "settings/trigger_pattern.h"
#include "view/color.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolBar;

namespace kvx {

class Acquisition;
class PaintBox;
class SerialLink;
class PanelBox;
class ProgressBar;
class ScrollBox;
class StatusBar;
class TAboutBox;
class UiServices;
class WindowAcquisitionHost;

class TSDIAppForm : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and all its state, then runs FormCreate.
  explicit TSDIAppForm(UiServices& ui, QWidget* parent = nullptr);
  ~TSDIAppForm() override;

  void SetAboutBox(TAboutBox* aboutBox) { AboutBox = aboutBox; }

  // ---- Controls of the form --------------------------------------------------------------
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QMenu* Options1 = nullptr;
  QMenu* Zoom1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* FileNew1 = nullptr;
  QAction* FileOpen1 = nullptr;
  QAction* FileSave1 = nullptr;
  QAction* FileSaveAs1 = nullptr;
  QAction* FileExit1 = nullptr;
  QAction* HelpAbout1 = nullptr;
  QAction* N1001 = nullptr;
  QAction* N2001 = nullptr;
  QAction* N4001 = nullptr;
  QAction* N8001 = nullptr;
  QAction* Xcursor1 = nullptr;
  QAction* Ycursor1 = nullptr;
  QAction* Zcursor1 = nullptr;
  QAction* Settings1 = nullptr;
  QAction* GO1 = nullptr;
  QAction* STOP1 = nullptr;
  QAction* Preferences1 = nullptr;

  QToolBar* ToolBar1 = nullptr;
  ToolButton* ToolButton1 = nullptr;   // Open
  ToolButton* ToolButton2 = nullptr;   // Save
  ToolButton* ToolButton4 = nullptr;   // Zoom In
  ToolButton* ToolButton6 = nullptr;   // Zoom Out
  ToolButton* ToolButton8 = nullptr;   // X cursor on/off
  ToolButton* ToolButton9 = nullptr;   // Y cursor on/off
  ToolButton* ToolButton10 = nullptr;  // Z cursor on/off
  ToolButton* ToolButton11 = nullptr;  // Set Active Cursor; its image index names the active one
  ToolButton* ToolButton13 = nullptr;  // Goto X
  ToolButton* ToolButton14 = nullptr;  // Goto Y
  ToolButton* ToolButton15 = nullptr;  // Goto Z
  ToolButton* ToolButton18 = nullptr;  // Settings
  ToolButton* ToolButton19 = nullptr;  // GO
  ToolButton* ToolButton20 = nullptr;  // STOP
  QLabel* stSettings = nullptr;        // settings summary line

  PanelBox* ScrollBox2 = nullptr;  // channel labels and trigger buttons
  QSplitter* Splitter1 = nullptr;
  ScrollBox* ScrollBox1 = nullptr;  // the window onto the diagram
  PaintBox* PaintBox1 = nullptr;    // the diagram
  kvx::StatusBar* StatusBar = nullptr;
  QTimer* Timer1 = nullptr;
  ImageList ImageList1;
  GlyphPicture Image1, Image2, Image3, Image4, Image5;

  // ---- State --------------------------------------------------------------------------------
  kvx::ChannelTraces ChannelTraces;
  kvx::SampleBuffer SampleBuffer;
  std::array<QLabel*, kChannelCount> ChannelLabels{};
  std::array<SpeedButton*, kChannelCount> ChannelButtons{};  // SpeedButton1 .. SpeedButton8
  std::array<const GlyphPicture*, 2> LevelImages{};
  std::array<std::int32_t, kChannelCount> TriggerLevels{};
  TraceSegment XCursorLine{-1, -1, -1, -1};
  TraceSegment YCursorLine{-1, -1, -1, -1};
  TraceSegment ZCursorLine{-1, -1, -1, -1};
  bool DragActive = false;
  TColor LinesColor = clBlack;
  TColor XCursorColor = clRed;
  TColor YCursorColor = clGreen;
  TColor ZCursorColor = clBlue;
  std::int32_t XCursorPos = -1;
  std::int32_t YCursorPos = -1;
  std::int32_t ZCursorPos = -1;
  CaptureSettings ActiveSettings;
  CaptureSettings PendingSettings;
  std::int32_t AppliedZoom = 1;
  kvx::ProgressBar* ProgressBar = nullptr;
  std::int32_t RowPitch = 0;
  std::int32_t TraceAmplitude = 0;
  kvx::RowSeparators RowSeparators{};
  std::array<const GlyphPicture*, 2> EdgeImages{};
  std::int32_t EdgeChannel = 0;
  bool XYShowsTime = true;
  bool XZShowsTime = true;
  bool YZShowsTime = true;
  QString CurrentFileName;
  std::int32_t ZoomFactor = 1;
  // The vertical scroll position of the diagram at the previous paint.
  std::int32_t LastVerticalPosition = 0;
  // The low-level write that saving a capture file goes through (write(2) unless replaced,
  // e.g. to throttle or to observe a save).
  WriteCall CaptureFileWrite = SystemWrite;

  RowLayout Layout() const { return RowLayout{RowPitch, TraceAmplitude}; }

  // ---- Main window (app/) -----------------------------------------------------------------
  void FormCreate();
  // The window title: CurrentFileName, " - ", the application title.
  void ShowWindowTitle();
  void FileNew1Execute();
  void FileExit1Execute();
  void HelpAbout1Execute();

  // ---- Capture model (capture/) ------------------------------------------------------------
  void BuildTraces();

  // ---- Waveform view (view/) -----------------------------------------------------------------
  void PaintBox1Paint();
  void DrawTrace(const ChannelTrace& trace);
  void DrawSeparators();
  void ToolButton4Click();
  void ToolButton6Click();
  void N1001Click();
  void N2001Click();
  void N4001Click();
  void N8001Click();
  void UpdateZoomMenu();
  void ApplyZoom();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void ToggleChannelButton(int k);
  // Shows a whole pattern on the eight buttons: glyphs and enabled states.
  void ShowChannelButtons(const ChannelButtonStates& states);
  const GlyphPicture& Picture(GlyphImage image) const;

  // ---- Measurement cursors (cursors/) ------------------------------------------------------
  void ToolButton8Click();
  void ToolButton9Click();
  void ToolButton10Click();
  void Xcursor1Click();
  void Ycursor1Click();
  void Zcursor1Click();
  void ToolButton11Click();
  void SelectNextCursor();
  void ClearCursor(CursorId cursor);
  void DrawCursors();
  void DrawCursorFlag(CursorId cursor, std::int32_t x);
  void PaintBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void PaintBox1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void PaintBox1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MoveCursor(CursorId cursor, std::int32_t x);
  void RescaleCursors(std::int32_t previousZoom);
  std::int32_t SnapToSample(std::int32_t x) const;
  QString TimeText(std::int32_t a) const;
  QString FrequencyText(std::int32_t a) const;
  void StatusBarMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ToolButton13Click();
  void ToolButton14Click();
  void ToolButton15Click();

  // ---- Device link and acquisition (device/) -----------------------------------------------
  void ToolButton19Click();
  void GO1Click();
  void ToolButton20Click();
  void STOP1Click();
  void Timer1Timer();
  // The serial link the acquisition talks over: the real port unless another is put in place.
  void SetSerialLink(std::unique_ptr<SerialLink> link);
  const kvx::Acquisition& CurrentAcquisition() const { return *Acquisition_; }
  void InstallCapture();
  // The diagram's text alternative for assistive technology: what it shows now.
  void ShowDiagramDescription();
  void appEvKVXActivate();

  // ---- Acquisition settings (settings/) ------------------------------------------------------
  void CommitSettings();
  void ShowSettingsSummary();
  void ToolButton18Click();
  void Settings1Click();

  // ---- Capture files (files/) --------------------------------------------------------------
  void FileOpen1Execute();
  // The part of Open after its dialog: reads, checks and shows the capture file at `path`, or
  // shows the box that says why not and changes nothing. True when the file is on screen.
  bool OpenCaptureFile(const QString& path);
  void FileSave1Execute();

  // ---- Preferences (dialogs/) --------------------------------------------------------------
  void Preferences1Click();

  UiServices& Ui() { return ui_; }

 signals:
  // For the additions beyond the window's own controls (overview, measurements, decoding):
  // each is emitted once the change it names is complete.
  void CaptureInstalled();
  void ZoomApplied();
  void ViewScrolled();  // scrolled, or the visible part of the diagram changed size
  void CursorsMoved();  // a cursor was placed, dragged or cleared
  void ColorsChanged();

 private:
  void BuildFormDesign();
  void ConnectHandlers();

  UiServices& ui_;
  TAboutBox* AboutBox = nullptr;
  // The open serial port belongs to the acquisition from GO to STOP.
  std::unique_ptr<SerialLink> Port;
  std::unique_ptr<WindowAcquisitionHost> AcquisitionHost_;
  std::unique_ptr<kvx::Acquisition> Acquisition_;
};

}  // namespace kvx
