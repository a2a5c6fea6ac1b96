/*
 * Shows one decoder's settings and reads them back for the Decode window. ShowDecoder and
 * ShowEntry fill the title, the bottom decoder's DecoderSettings and the combo of decoders that
 * can stack on it; Entry turns the widgets back into a DecoderEntry. The combo's item data carries
 * the stacked decoder's id, empty for "(none)", and picking another one rebuilds the second
 * options panel with an empty preset. The session is only read, for decoder info and for the full
 * list the stackable decoders are found in. Run and Add only emit signals, and whether they are
 * enabled is what Runnable reports.
 */
#include "decode_window/decoder_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "decode_window/decode_session.h"
#include "decode_window/decoder_settings.h"

namespace kvx::decode {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Returns the widget it names, so each child can be built and named inside the constructor's
// initialiser list.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

DecoderForm::DecoderForm(const DecodeSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      title_(Named(new QLabel, "DecoderTitle")),
      upper_(Named(new QComboBox, "StackedDecoder")),
      settings_(Named(new DecoderSettings, "DecoderSettings")),
      upperSettings_(Named(new DecoderSettings(DecoderSettings::Parts::OptionsOnly,
                                               QStringLiteral("Options of the stacked decoder")),
                           "StackedDecoderSettings")),
      run_(Named(new QPushButton(QStringLiteral("&Run")), "RunButton")),
      add_(Named(new QPushButton(QStringLiteral("&Add")), "AddButton")),
      progress_(Named(new QProgressBar, "DecodeProgress")) {
  title_->setWordWrap(true);
  // SetProgress feeds percentages; the bar stays hidden until ShowProgress(true).
  progress_->setRange(0, 100);
  progress_->setVisible(false);
  run_->setToolTip(QStringLiteral("Apply these settings to the chosen decoder and run the list"));
  add_->setToolTip(QStringLiteral("Add this decoder to the list and run the list"));
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(run_);
  runRow->addWidget(add_);
  runRow->addWidget(progress_, 1);
  auto* stackRow = new QHBoxLayout;
  stackRow->addWidget(new QLabel(QStringLiteral("Stacked decoder:")));
  stackRow->addWidget(upper_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title_);
  layout->addLayout(stackRow);
  // A decoder with many options scrolls them rather than squeezing the results.
  auto* allSettings = new QWidget;
  auto* allSettingsLayout = new QVBoxLayout(allSettings);
  allSettingsLayout->setContentsMargins(0, 0, 0, 0);
  allSettingsLayout->addWidget(settings_);
  allSettingsLayout->addWidget(upperSettings_);
  allSettingsLayout->addStretch();
  // Shown only once a stacked decoder with known info is chosen.
  upperSettings_->setVisible(false);
  auto* scroll = new QScrollArea;
  scroll->setWidget(allSettings);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With a resizable widget and no horizontal bar the options fit the width and scroll only
  // vertically.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(scroll, 1);
  layout->addLayout(runRow);

  // A stacked decoder the user picks gets an empty preset, not the options of an entry.
  connect(upper_, &QComboBox::currentIndexChanged, this, [this] { ShowUpperOptions({}); });
  connect(run_, &QPushButton::clicked, this, &DecoderForm::RunClicked);
  connect(add_, &QPushButton::clicked, this, &DecoderForm::AddClicked);
}

void DecoderForm::ShowTitle(const DecoderInfo& decoder) {
  // The label takes rich text, so the long name and description are escaped.
  title_->setText(QStringLiteral("<b>%1</b> (%2)<br>%3")
                      .arg(Text(decoder.LongName).toHtmlEscaped(), Text(decoder.Id),
                           Text(decoder.Description).toHtmlEscaped()));
}

void DecoderForm::ShowDecoder(const DecoderInfo& decoder,
                              const std::map<std::string, int>& channels) {
  ShowTitle(decoder);
  settings_->SetDecoder(decoder, channels);
  // A newly chosen decoder starts with nothing stacked and no preset options.
  ShowUpperDecoders(decoder, nullptr);
}

void DecoderForm::ShowEntry(const DecoderEntry& entry) {
  const StackedDecoder& decoder = entry.Decoder;
  const DecoderInfo* info = session_.Info(decoder.Id);
  // An entry whose decoder the session has no info for leaves the form and Runnable as they were.
  if (info == nullptr) return;
  ShowTitle(*info);
  SetRunnable(true);
  settings_->SetDecoder(*info, decoder.Channels, decoder.Options);
  ShowUpperDecoders(*info, entry.Upper ? &*entry.Upper : nullptr);
}

void DecoderForm::ShowUpperDecoders(const DecoderInfo& bottom, const StackedDecoder* chosen) {
  {
    // Signals are blocked while refilling, so ShowUpperOptions is not called with an empty preset;
    // it runs once below with the chosen decoder's options.
    const QSignalBlocker quiet(upper_);
    upper_->clear();
    upper_->addItem(QStringLiteral("(none)"), QString());
    for (const std::string& id : UpperDecoders(bottom, session_.AllDecoders()))
      upper_->addItem(Text(id), Text(id));
    upper_->setCurrentIndex(
        std::max(0, upper_->findData(Text(chosen != nullptr ? chosen->Id : std::string()))));
  }
  ShowUpperOptions(chosen != nullptr ? chosen->Options : std::map<std::string, OptionValue>());
}

void DecoderForm::ShowUpperOptions(const std::map<std::string, OptionValue>& options) {
  // The panel hides when the session has no info for the combo's id.
  const DecoderInfo* info = session_.Info(upper_->currentData().toString().toStdString());
  upperSettings_->setVisible(info != nullptr);
  if (info != nullptr) upperSettings_->SetDecoder(*info, {}, options);
}

DecoderEntry DecoderForm::Entry() const {
  DecoderEntry entry;
  entry.Decoder = settings_->Settings();
  const QString upper = upper_->currentData().toString();
  // An empty id, "(none)", leaves Upper unset; otherwise the options panel's settings are taken
  // and given the combo's id.
  if (!upper.isEmpty()) {
    entry.Upper = upperSettings_->Settings();
    entry.Upper->Id = upper.toStdString();
  }
  return entry;
}

// Reads all of the bottom decoder's settings and keeps only the channel assignment.
std::map<std::string, int> DecoderForm::Channels() const { return settings_->Settings().Channels; }

bool DecoderForm::Runnable() const { return run_->isEnabled(); }

void DecoderForm::SetRunnable(bool runnable) {
  // Run and Add are always enabled together, and Runnable reads Run's state.
  run_->setEnabled(runnable);
  add_->setEnabled(runnable);
}

void DecoderForm::ShowProgress(bool shown) { progress_->setVisible(shown); }

void DecoderForm::SetProgress(int percent) { progress_->setValue(percent); }

void DecoderForm::FocusRun() { run_->setFocus(); }

}  // namespace kvx::decode
