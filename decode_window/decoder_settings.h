#pragma once
// The channels and options of one decoder as controls: a combo box of ch1..ch8 per channel
// (required ones first, optional ones may stay unassigned) and a control of the option's type
// per option (a list, a whole number, a number or a text), preset with the decoder's defaults.
// A decoder stacked on another reads no channels: its controls are its options alone.
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "decode/decode_request.h"

class QComboBox;
class QFormLayout;

namespace kvx::decode {

class DecoderSettings : public QWidget {
  Q_OBJECT
 public:
  enum class Parts { ChannelsAndOptions, OptionsOnly };
  explicit DecoderSettings(Parts parts = Parts::ChannelsAndOptions,
                           const QString& optionsTitle = QStringLiteral("Options"),
                           QWidget* parent = nullptr);

  // Shows the decoder's controls, its channels preset from `channels` and its options from
  // `options` (the defaults for those not given or not allowed).
  void SetDecoder(const DecoderInfo& decoder, const std::map<std::string, int>& channels,
                  const std::map<std::string, OptionValue>& options = {});
  // The decoder with the channels and options the controls show.
  StackedDecoder Settings() const;

 private:
  struct OptionControl {
    const DecoderOption* Option;
    QWidget* Control;
  };
  QFormLayout* channelsForm_;
  QFormLayout* optionsForm_;
  DecoderInfo decoder_;
  std::vector<std::pair<std::string, QComboBox*>> channels_;
  std::vector<OptionControl> options_;
};

}  // namespace kvx::decode
