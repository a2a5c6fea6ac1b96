/*
 * Builds and reads back the form for one decoder's settings. SetDecoder empties both forms and
 * copies the decoder. It then adds one channel combo for each required and then each optional
 * channel, and one control for each option. Each control is remembered beside its channel id or
 * its option. Settings walks those remembered pairs and reads the controls' current state into a
 * StackedDecoder. Channel combos carry a channel index as item data, with kUnassigned for none.
 * Option combos carry a position in the option's Values list.
 */
#include "decode_window/decoder_settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace kvx::decode {

namespace {

// Item data of the "(none)" entry that only optional channel combos have; Settings leaves out
// every channel whose combo shows it.
constexpr int kUnassigned = -1;

// Qt's removeRow deletes the row's label and control, so the widget pointers kept in channels_ and
// options_ go stale and must be cleared together with the forms.
void Clear(QFormLayout* form) {
  while (form->rowCount() > 0) form->removeRow(0);
}

QComboBox* ChannelCombo(const DecoderChannel& channel, bool required, int preset) {
  auto* combo = new QComboBox;
  combo->setObjectName(QStringLiteral("Channel_%1").arg(QString::fromStdString(channel.Id)));
  if (!required) combo->addItem(QStringLiteral("(none)"), kUnassigned);
  for (int k = 0; k < kChannels; ++k) combo->addItem(QString::fromStdString(ChannelName(k)), k);
  // A preset that is not among the items makes findData return -1, which is clamped to 0. A
  // required channel then shows the first channel and an optional one shows "(none)". For example,
  // preset 3 on an optional channel is found at index 4, just after "(none)".
  combo->setCurrentIndex(std::max(0, combo->findData(preset)));
  combo->setToolTip(QString::fromStdString(channel.Description));
  return combo;
}

// A control for the option, showing `value` where the option allows it, else its default.
QWidget* OptionWidget(const DecoderOption& option, const OptionValue* value) {
  // A missing value, or one the option does not allow, falls back to the option's default.
  const OptionValue& shown =
      value != nullptr && IsAllowedValue(option, *value) ? *value : option.Default;
  QWidget* control = nullptr;
  // An option with a list of values gets a combo whatever its type; each item's data is its
  // position in Values, which ValueOf uses to index back into the list.
  if (!option.Values.empty()) {
    auto* combo = new QComboBox;
    for (std::size_t i = 0; i < option.Values.size(); ++i)
      combo->addItem(QString::fromStdString(ValueText(option.Values[i])), static_cast<int>(i));
    const auto it = std::ranges::find(option.Values, shown);
    // A shown value that is not in the list selects the first item.
    combo->setCurrentIndex(
        it == option.Values.end() ? 0 : static_cast<int>(it - option.Values.begin()));
    control = combo;
  } else if (const auto* integer = std::get_if<std::int64_t>(&shown)) {
    auto* spin = new QSpinBox;
    // Without this range the spin box would keep its default 0..99 range and clamp the value.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(static_cast<int>(*integer));
    control = spin;
  } else if (const auto* real = std::get_if<double>(&shown)) {
    auto* spin = new QDoubleSpinBox;
    spin->setDecimals(6);
    // Widened for the same reason as the integer box; the default double range would clamp larger
    // values.
    spin->setRange(-1e12, 1e12);
    spin->setValue(*real);
    control = spin;
  } else {
    const auto* text = std::get_if<std::string>(&shown);
    // A text value, or one of any other type, becomes a line edit; it is empty when the value
    // holds no string.
    control = new QLineEdit(QString::fromStdString(text != nullptr ? *text : std::string()));
  }
  control->setObjectName(QStringLiteral("Option_%1").arg(QString::fromStdString(option.Id)));
  control->setToolTip(QString::fromStdString(option.Description));
  return control;
}

// Finds out which kind of control OptionWidget built by trying each widget type in turn. For a
// combo, the item data is used as a position in Values, and at() checks that position against the
// list size.
OptionValue ValueOf(const DecoderOption& option, const QWidget* control) {
  if (const auto* combo = qobject_cast<const QComboBox*>(control))
    return option.Values.at(static_cast<std::size_t>(combo->currentData().toInt()));
  if (const auto* spin = qobject_cast<const QSpinBox*>(control)) return std::int64_t{spin->value()};
  if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(control)) return spin->value();
  return qobject_cast<const QLineEdit*>(control)->text().toStdString();
}

// The form is handed back through the reference and is owned by the group box it lays out.
QGroupBox* Group(const QString& title, QFormLayout*& form) {
  auto* group = new QGroupBox(title);
  form = new QFormLayout(group);
  // Where a long label and its control do not fit side by side (the narrow form beside the list),
  // the control goes under its label rather than past the edge.
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  return group;
}

}  // namespace

// The channels group is always built, so SetDecoder can fill channelsForm_ even when
// Parts::OptionsOnly hides that group; the stretch keeps both groups at the top.
DecoderSettings::DecoderSettings(Parts parts, const QString& optionsTitle, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QGroupBox* channels = Group(QStringLiteral("Channels"), channelsForm_);
  channels->setVisible(parts == Parts::ChannelsAndOptions);
  layout->addWidget(channels);
  layout->addWidget(Group(optionsTitle, optionsForm_));
  layout->addStretch();
}

void DecoderSettings::SetDecoder(const DecoderInfo& decoder,
                                 const std::map<std::string, int>& channels,
                                 const std::map<std::string, OptionValue>& options) {
  Clear(channelsForm_);
  Clear(optionsForm_);
  channels_.clear();
  options_.clear();
  // Both vectors are cleared before decoder_ is replaced, because options_ holds pointers into
  // decoder_.Options.
  decoder_ = decoder;
  // Required channels come first and are marked with " *" after their name; optional ones follow
  // in the same form.
  for (const bool required : {true, false})
    for (const DecoderChannel& channel : required ? decoder_.Required : decoder_.Optional) {
      const auto preset = channels.find(channel.Id);
      QComboBox* combo =
          ChannelCombo(channel, required, preset == channels.end() ? kUnassigned : preset->second);
      channelsForm_->addRow(QStringLiteral("%1%2").arg(QString::fromStdString(channel.Name),
                                                       required ? QStringLiteral(" *") : QString()),
                            combo);
      channels_.emplace_back(channel.Id, combo);
    }
  // The placeholder label is not added to channels_, so Settings still reports no channels.
  if (channels_.empty()) channelsForm_->addRow(new QLabel(QStringLiteral("None")));
  for (const DecoderOption& option : decoder_.Options) {
    const auto value = options.find(option.Id);
    QWidget* control = OptionWidget(option, value == options.end() ? nullptr : &value->second);
    optionsForm_->addRow(QString::fromStdString(option.Description), control);
    // Points into the copy in decoder_, not into the argument, so the pointer stays valid until
    // the next SetDecoder.
    options_.push_back({&option, control});
  }
  if (options_.empty()) optionsForm_->addRow(new QLabel(QStringLiteral("None")));
}

// Only assigned channels go into Channels, but every option is written out, including ones still
// at their default.
StackedDecoder DecoderSettings::Settings() const {
  StackedDecoder settings{decoder_.Id, {}, {}};
  for (const auto& [id, combo] : channels_)
    if (const int channel = combo->currentData().toInt(); channel != kUnassigned)
      settings.Channels[id] = channel;
  for (const OptionControl& option : options_)
    settings.Options[option.Option->Id] = ValueOf(*option.Option, option.Control);
  return settings;
}

}  // namespace kvx::decode
