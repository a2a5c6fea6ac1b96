/*
 * Builds the Decode window around the main window's decode session and keeps its widgets in step
 * with that session. Clicks and choices in the chooser, run list, form and results panel go to
 * Run, Add, Remove, ChooseDecoder and ChooseEntry, which change the session's list and ask it to
 * run. The session's signals then come back to ShowDecoders, RunStarted, ShowCollected and the run
 * list and form, which redraw from what the session holds. Each child is built on the same
 * session, and its current index is the shared state that ShowInForm, Run and Remove read.
 */
#include "decode_window/decode_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <set>

#include "app/form_view.h"
#include "decode/channel_guess.h"
#include "decode_window/decode_session.h"
#include "decode_window/decoder_chooser.h"
#include "decode_window/decoder_form.h"
#include "decode_window/diagram_annotations.h"
#include "decode_window/remembered_decoders.h"
#include "decode_window/results_panel.h"
#include "decode_window/run_list.h"
#include "platform/accessibility.h"

namespace kvx::decode {

namespace {

// Turns the session's std::string text, taken as UTF-8, into a QString for the widgets.
QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// session_ is declared before runList_, form_ and results_, so it is already bound when they are
// built with it here; reordering the members in the header would pass them an unbound reference.
DecodeWindow::DecodeWindow(FormView& view)
    : QWidget(&view.WindowParent(), Qt::Window),
      view_(view),
      session_(DecodeSession::Of(view)),
      chooser_(new DecoderChooser),
      runList_(new RunList(session_)),
      form_(new DecoderForm(session_)),
      status_(new QLabel),
      results_(new ResultsPanel(session_)) {
  // Open looks for the existing window by this name among the main window's direct children, so
  // with another name every Open would build a second window.
  setObjectName(QStringLiteral("DecodeWindow"));
  view_.AttachWindow(*this, QStringLiteral("Decode"));
  InstallAccessibleInterfaces();
  status_->setObjectName(QStringLiteral("DecodeStatus"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* choose = new QWidget;
  auto* chooseLayout = new QVBoxLayout(choose);
  chooseLayout->setContentsMargins(0, 0, 0, 0);
  chooseLayout->addWidget(chooser_, 2);
  chooseLayout->addWidget(runList_, 1);
  auto* setup = new QWidget;
  auto* setupLayout = new QVBoxLayout(setup);
  setupLayout->setContentsMargins(0, 0, 0, 0);
  setupLayout->addWidget(form_, 1);
  setupLayout->addWidget(status_);
  // Keeps the form and status column wide enough to read when the splitter is dragged.
  setup->setMinimumWidth(380);
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(choose);
  top->addWidget(setup);
  // The chooser side takes three parts of any extra width to the form's two, starting from 500
  // against 400.
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);
  top->setSizes({500, 400});
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(results_);
  // Only the results panel grows when the window gets taller; both halves start at 360.
  whole->setStretchFactor(1, 1);
  whole->setSizes({360, 360});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(whole);

  connect(chooser_, &DecoderChooser::ChoiceChanged, this, &DecodeWindow::ChooseDecoder);
  connect(chooser_, &DecoderChooser::Taken, form_, &DecoderForm::FocusRun);
  connect(form_, &DecoderForm::RunClicked, this, &DecodeWindow::Run);
  connect(form_, &DecoderForm::AddClicked, this, &DecodeWindow::Add);
  connect(runList_, &RunList::RemoveClicked, this, &DecodeWindow::Remove);
  connect(runList_, &RunList::ChoiceChanged, this, &DecodeWindow::ChooseEntry);
  connect(results_, &ResultsPanel::Say, this, &DecodeWindow::SetStatus);
  // After a class is chosen the status shows the panel's new count, with how the runs ended
  // appended by CountText.
  connect(results_, &ResultsPanel::ClassChosen, this, [this] { SetStatus(CountText()); });
  connect(&session_, &DecodeSession::DecodersArrived, this, &DecodeWindow::ShowDecoders);
  connect(&session_, &DecodeSession::RunStarted, this, &DecodeWindow::RunStarted);
  // The progress bar stays visible only while the session is decoding.
  connect(&session_, &DecodeSession::RunsChanged, this, [this] {
    runList_->ShowRuns();
    form_->ShowProgress(session_.Decoding());
  });
  connect(&session_, &DecodeSession::Progress, form_, &DecoderForm::SetProgress);
  connect(&session_, &DecodeSession::ResultsChanged, results_, &ResultsPanel::ShowResults);
  connect(&session_, &DecodeSession::Collected, this, &DecodeWindow::ShowCollected);
  connect(&session_.Diagram(), &DiagramAnnotations::Pressed, results_, &ResultsPanel::ChooseRow);
  // F3 and Shift+F3 step through the matches from the main window too; keys only, no menu item.
  for (QWidget* where : {static_cast<QWidget*>(this), &view_.WindowParent()}) {
    // Each shortcut is parented to `where`, so the pair on the main window goes when the main
    // window goes, and the pair on this window goes with it.
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), where);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), where);
    next->setObjectName(QStringLiteral("FindNextShortcut"));
    previous->setObjectName(QStringLiteral("FindPreviousShortcut"));
    connect(next, &QShortcut::activated, this, [this] { results_->StepSearch(true); });
    connect(previous, &QShortcut::activated, this, [this] { results_->StepSearch(false); });
  }

  runList_->ShowEntries();
  // Run and Add stay disabled until a decoder is chosen in the chooser or a list entry is shown.
  form_->SetRunnable(false);
  SetStatus(QStringLiteral("Reading the decoders..."));
  // The catalogue may have arrived, or failed, before this window connected to DecodersArrived;
  // then the signal will not come again, so the decoders are shown now.
  if (session_.DecodersKnown() || !session_.CatalogueFailure().empty()) ShowDecoders();
  // Made when it first opens: what the session ran before is shown as it stands.
  if (!session_.Runs().empty()) {
    results_->ShowResults();
    ShowCollected();
  }
}

DecodeWindow* DecodeWindow::Open(FormView& view) {
  // A window found is reused as it stands, so FitToScreen runs only for a new one and a size the
  // user gave it is kept.
  auto* window = view.WindowParent().findChild<DecodeWindow*>(QStringLiteral("DecodeWindow"),
                                                              Qt::FindDirectChildrenOnly);
  if (window == nullptr) {
    window = new DecodeWindow(view);
    window->FitToScreen();
  }
  // raise and activateWindow bring an already open window forward as well as showing a new one.
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void DecodeWindow::FitToScreen() {
  // 900 x 720 where the screen has room, and never more than the screen the main window is on
  // has, less the frame the desktop puts around a window (the main window's tells how much).
  const QWidget& main = view_.WindowParent();
  const QRect available = main.screen()->availableGeometry();
  const QSize frame = main.frameGeometry().size() - main.size();
  // For example, with 1366x728 available and a frame of 16x39 the bound is 1350x689, so the window
  // becomes 900x689.
  const QSize fits = QSize(900, 720).boundedTo(available.size() - frame);
  // The layout's minimum, which includes the 380 wide form column, wins even where it is larger
  // than the screen allows.
  resize(fits.expandedTo(minimumSizeHint()));
}

void DecodeWindow::ShowDecoders() {
  // When the catalogue could not be loaded, the status shows the session's failure text and the
  // chooser stays empty.
  if (!session_.DecodersKnown()) {
    SetStatus(Text(session_.CatalogueFailure()));
    return;
  }
  chooser_->SetDecoders(session_.AllDecoders());
  SetStatus(QStringLiteral("Choose a decoder."));
  runList_->ShowEntries();
  // A list entry that was current before the decoders were known is put in the form now that its
  // decoder info exists.
  if (session_.Current() >= 0) ShowInForm(session_.Current());
}

void DecodeWindow::ChooseDecoder() {
  const DecoderInfo* decoder = session_.Info(chooser_->Chosen());
  // With no decoder chosen, or one the session has no info for, Run and Add are disabled and the
  // form keeps what it showed.
  form_->SetRunnable(decoder != nullptr);
  if (decoder == nullptr) return;
  // What the user assigned so far is the best guess for channels of the same name.
  session_.RememberChannels(form_->Channels());
  // Among the channels the list's decoders leave free first.
  std::set<int> inUse;
  // Collects each channel number any entry of the list already uses, so the guess can prefer
  // channels left free.
  for (const DecoderEntry& entry : session_.Decoders())
    for (const auto& [id, channel] : entry.Decoder.Channels) inUse.insert(channel);
  form_->ShowDecoder(*decoder, GuessChannels(*decoder, session_.RememberedChannels(), inUse));
}

void DecodeWindow::ChooseEntry(int index) {
  // Rows at or beyond the list's size are remembered entries, not decoders of the list, so they
  // are not put in the form; choosing the current row again leaves the form's unsaved edits alone.
  if (index < 0 || index == session_.Current() ||
      index >= static_cast<int>(session_.Decoders().size()))
    return;
  session_.SetCurrent(index);
  ShowInForm(index);
}

// Callers check the index; at() would throw for one out of range. An entry whose decoder the
// session has no info for is not shown.
void DecodeWindow::ShowInForm(int index) {
  const DecoderEntry& entry = session_.Decoders().at(static_cast<std::size_t>(index));
  if (session_.Info(entry.Decoder.Id) == nullptr) return;
  // ShowChosen blocks the chooser's signals, so ChooseDecoder does not run and replace the entry's
  // settings with guessed channels.
  chooser_->ShowChosen(entry.Decoder.Id);
  form_->ShowEntry(entry);
}

void DecodeWindow::Run() {
  if (!form_->Runnable()) return;
  DecoderEntry entry = form_->Entry();
  const int current = session_.Current();
  // With no current entry `current` is negative and Put receives it as Add passes -1, which the
  // header says adds the decoder.
  if (current >= 0 && current < static_cast<int>(session_.Decoders().size())) {
    // What it draws stays as chosen while its decoders stay the same.
    const DecoderEntry& before = session_.Decoders()[static_cast<std::size_t>(current)];
    entry.Shown = before.Shown;
    // Rows are kept only for the same bottom decoder, and UpperRows only when both have a stacked
    // decoder of the same id; changing the stacked decoder keeps Rows but drops UpperRows.
    if (before.Decoder.Id == entry.Decoder.Id) entry.Rows = before.Rows;
    if (before.Upper && entry.Upper && before.Upper->Id == entry.Upper->Id)
      entry.UpperRows = before.UpperRows;
  }
  session_.Put(current, std::move(entry));
  // The %1 is left for the session's Run to fill.
  session_.Run(QStringLiteral("Decoding %1 samples..."));
}

void DecodeWindow::Add() {
  if (!form_->Runnable()) return;
  // The cap counts only the list's decoders, not the remembered entries the run list also shows.
  if (session_.Decoders().size() >= static_cast<std::size_t>(kMaxRememberedDecoders)) {
    SetStatus(QStringLiteral("The list holds %1 decoders at most.").arg(kMaxRememberedDecoders));
    return;
  }
  session_.Put(-1, form_->Entry());
  session_.Run(QStringLiteral("Decoding %1 samples..."));
}

void DecodeWindow::Remove() {
  // A remembered entry that is not restored goes without a run.
  if (const int chosen = runList_->Chosen() - static_cast<int>(session_.Decoders().size());
      chosen >= 0) {
    session_.Forget(chosen);
    runList_->ShowEntries();
    return;
  }
  // For a row of the list, the decoder removed is the session's current one, which ChooseEntry
  // made of the row chosen.
  const int current = session_.Current();
  if (current < 0 || current >= static_cast<int>(session_.Decoders().size())) return;
  session_.Remove(current);
  // Removing can move the current index, so the form is reloaded from the session's new current
  // entry.
  if (session_.Current() >= 0) ShowInForm(session_.Current());
  session_.Run(QStringLiteral("Decoding %1 samples..."));
}

void DecodeWindow::RunStarted(const QString& message) {
  // Entries are redrawn first because Put may just have added or replaced one.
  runList_->ShowEntries();
  if (session_.Decoding() && session_.Current() >= 0) ShowInForm(session_.Current());
  // The bar restarts at 0 for each run and is shown only while the session decodes.
  form_->SetProgress(0);
  form_->ShowProgress(session_.Decoding());
  SetStatus(message);
  runList_->ShowRuns();
}

void DecodeWindow::ShowCollected() {
  runList_->ShowRuns();
  form_->ShowProgress(session_.Decoding());
  // A session-wide failure replaces the status and skips the class list and column fitting.
  if (session_.NotDecoded()) {
    SetStatus(QStringLiteral("Not decoded: %1").arg(Text(session_.NotDecoded()->Message)));
    return;
  }
  results_->ShowClasses();
  if (session_.Decoding()) {
    // Counts runs still decoding; with 3 runs of which one finished, the status reads "... 2 of 3
    // decoders still decoding...".
    int left = 0;
    for (const DecodeSession::EntryRun& run : session_.Runs())
      left += run.Now == DecodeSession::EntryRun::State::Decoding ? 1 : 0;
    SetStatus(QStringLiteral("%1 annotations so far; %2 of %3 decoders still decoding...")
                  .arg(session_.Results()->Size())
                  .arg(left)
                  .arg(session_.Runs().size()));
  } else {
    SetStatus(CountText());
  }
  results_->FitColumns();
}

QString DecodeWindow::CountText() const {
  QString text = results_->CountText();
  // How the runs ended, where they did not decode everything.
  const auto& runs = session_.Runs();
  const auto& names = session_.RanNames();
  // Runs and names are paired by index, only as far as the shorter of the two goes.
  for (std::size_t e = 0; e < runs.size() && e < names.size(); ++e) {
    const DecodeSession::EntryRun& run = runs[e];
    const QString name = Text(names[e].front());
    if (run.Now == DecodeSession::EntryRun::State::Cancelled)
      text += QStringLiteral(" %1 cancelled.").arg(name);
    // Only finished runs report an error or a stop; a cancelled run adds just its line.
    if (run.Now != DecodeSession::EntryRun::State::Finished) continue;
    if (run.Outcome.Error)
      text += QStringLiteral(" %1 not decoded: %2.").arg(name, Text(run.Outcome.Error->Message));
    if (run.Outcome.StoppedAfter)
      text += runs.size() < 2 ? QStringLiteral(" Decoding stopped after %1 annotations.")
                                    .arg(*run.Outcome.StoppedAfter)
                              : QStringLiteral(" Decoding %1 stopped after %2 annotations.")
                                    .arg(name)
                                    .arg(*run.Outcome.StoppedAfter);
  }
  // Each session failure is appended as its own sentence after the runs' notes.
  for (const DecoderFailure& failure : session_.Failures())
    text += QLatin1Char(' ') + Text(FailureText(failure)) + QLatin1Char('.');
  return text;
}

void DecodeWindow::SaveTable() { results_->SaveTable(); }

void DecodeWindow::closeEvent(QCloseEvent* event) {
  // Closing cancels every run, so a hidden window does not keep decoding; the status is cleared
  // only when no annotations remain.
  session_.CancelRuns();
  if (session_.Results()->Empty()) SetStatus(QString());
  QWidget::closeEvent(event);
}

void DecodeWindow::SetStatus(const QString& text) { status_->setText(text); }

// These forward to the session unchanged.
void DecodeWindow::CancelDecoder(int index) { session_.CancelDecoder(index); }
bool DecodeWindow::Decoding(int index) const { return session_.Decoding(index); }
const std::vector<DecoderEntry>& DecodeWindow::Decoders() const { return session_.Decoders(); }
const std::vector<DecoderEntry>& DecodeWindow::RanDecoders() const {
  return session_.RanDecoders();
}
std::shared_ptr<const AnnotationStore> DecodeWindow::Results() const { return session_.Results(); }
bool DecodeWindow::DecodersKnown() const { return session_.DecodersKnown(); }
void DecodeWindow::SetMaxAnnotations(std::size_t count) { session_.SetMaxAnnotations(count); }
DiagramAnnotations& DecodeWindow::Diagram() const { return session_.Diagram(); }

}  // namespace kvx::decode
