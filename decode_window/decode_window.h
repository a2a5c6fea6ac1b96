#pragma once
// The Decode window: choose a decoder from a filterable list, assign its channels, set its
// options, Run; the annotations show in a table that can be filtered by class, saved as CSV,
// and a double click on a row centres the annotation's start in the main diagram. A new capture
// on screen is decoded again with the same settings. A window of its own, owned by the main
// window so that it closes with it; what it shows and runs is the main window's decode session.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "decode/annotation_store.h"
#include "decode/decoder_entry.h"

class QLabel;

namespace kvx {
class FormView;
}

namespace kvx::decode {

class DecodeSession;
class DecoderChooser;
class DecoderForm;
class DiagramAnnotations;
class ResultsPanel;
class RunList;

class DecodeWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DecodeWindow(FormView& view);

  // Shows the main window's Decode window, made on first use.
  static DecodeWindow* Open(FormView& view);

  // Applies the settings shown to the chosen decoder of the list (adds it when there is none)
  // and runs the list on the capture on screen.
  void Run();
  // Adds the decoder with the settings shown to the list and runs the list.
  void Add();
  // Takes the chosen decoder off the list and runs the rest.
  void Remove();
  // Saves the rows the table shows as CSV, asking for a file name.
  void SaveTable();

  DecodeSession& Session() const { return session_; }
  // The session's, for tests: see DecodeSession.
  void CancelDecoder(int index);
  bool Decoding(int index) const;
  const std::vector<DecoderEntry>& Decoders() const;
  const std::vector<DecoderEntry>& RanDecoders() const;
  std::shared_ptr<const AnnotationStore> Results() const;
  bool DecodersKnown() const;
  void SetMaxAnnotations(std::size_t count);
  DiagramAnnotations& Diagram() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Sizes the window for the screen the main window is on.
  void FitToScreen();
  // Fills the choice of decoders once they are known.
  void ShowDecoders();
  void ChooseDecoder();
  void ChooseEntry(int index);
  void RunStarted(const QString& message);
  // Shows what the runs that finished gave.
  void ShowCollected();
  void ShowInForm(int index);
  // The number of annotations the table shows, and how the runs ended where they did not
  // decode everything.
  QString CountText() const;
  void SetStatus(const QString& text);

  FormView& view_;
  DecodeSession& session_;
  DecoderChooser* chooser_;
  RunList* runList_;
  DecoderForm* form_;
  QLabel* status_;
  ResultsPanel* results_;
};

}  // namespace kvx::decode
