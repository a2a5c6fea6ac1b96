#pragma once
// The Decode window's choice of decoders: the library's decoders of samples by name and
// description, and a field that filters them, the best matches first: the decoder whose id or
// name is the text typed, then those whose name or id starts with it, then those that mention
// it elsewhere. Return in the field takes the first one shown.
#include <QWidget>

#include <string>
#include <vector>

#include "decode/decoder_info.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvx::decode {

class DecoderChooser : public QWidget {
  Q_OBJECT
 public:
  explicit DecoderChooser(QWidget* parent = nullptr);

  // Lists the decoders that read samples, sorted by name.
  void SetDecoders(const std::vector<DecoderInfo>& decoders);
  // The id of the decoder chosen; empty when none is.
  std::string Chosen() const;
  // Chooses the decoder of that id without telling anyone.
  void ShowChosen(const std::string& id);

 signals:
  // The user chose another decoder (or none).
  void ChoiceChanged();
  // Return in the filter took a decoder.
  void Taken();

 private:
  enum class Match { Exact, Start, Elsewhere, None };
  static Match MatchOf(const QString& text, const QTreeWidgetItem& item);
  void Filter(const QString& text);
  void TakeFirstShown();

  QLineEdit* filter_;
  QTreeWidget* list_;
};

}  // namespace kvx::decode
