#pragma once
// The Decode window's choice of decoders: the library's decoders of samples by name and
// description, and a field that filters them; Return in the field takes the first one shown.
#include <QWidget>

#include <string>
#include <vector>

#include "decode/decoder_info.h"

class QLineEdit;
class QTreeWidget;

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
  void Filter(const QString& text);
  void TakeFirstShown();

  QLineEdit* filter_;
  QTreeWidget* list_;
};

}  // namespace kvx::decode
