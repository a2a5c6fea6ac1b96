#pragma once
// The Decode window's form for one decoder: its name and description, its channels and
// options, a decoder stacked on it with that one's options, and Run and Add with the progress
// of the run beside them.
#include <QWidget>

#include <map>
#include <string>

#include "decode/decoder_entry.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kvx::decode {

class DecodeSession;
class DecoderSettings;

class DecoderForm : public QWidget {
  Q_OBJECT
 public:
  explicit DecoderForm(const DecodeSession& session, QWidget* parent = nullptr);

  // Shows a decoder newly chosen, its channels preset from `channels`, nothing stacked on it.
  void ShowDecoder(const DecoderInfo& decoder, const std::map<std::string, int>& channels);
  // Shows a decoder of the list with its settings and the decoder stacked on it.
  void ShowEntry(const DecoderEntry& entry);
  // The decoder as the form shows it.
  DecoderEntry Entry() const;
  // The channels the form assigns now.
  std::map<std::string, int> Channels() const;

  // Whether Run and Add can be pressed: a decoder is shown and the decoders are known.
  bool Runnable() const;
  void SetRunnable(bool runnable);
  void ShowProgress(bool shown);
  void SetProgress(int percent);
  // Puts the focus on Run, as after a decoder was taken from the filter.
  void FocusRun();

 signals:
  void RunClicked();
  void AddClicked();

 private:
  // The decoders that may be stacked on `bottom`, `chosen` (with its options) the one shown.
  void ShowUpperDecoders(const DecoderInfo& bottom, const StackedDecoder* chosen);
  // The options of the stacked decoder chosen, preset from `options`.
  void ShowUpperOptions(const std::map<std::string, OptionValue>& options);
  void ShowTitle(const DecoderInfo& decoder);

  const DecodeSession& session_;
  QLabel* title_;
  QComboBox* upper_;
  DecoderSettings* settings_;
  DecoderSettings* upperSettings_;  // the options of the stacked decoder, when there is one
  QPushButton* run_;
  QPushButton* add_;
  QProgressBar* progress_;
};

}  // namespace kvx::decode
