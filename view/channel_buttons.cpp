// The eight channel buttons edit the trigger pattern of the next acquisition. What a click
// means follows the trigger mode last chosen in the Settings dialog or loaded from a file,
// not the mode of the capture on screen. A click never touches the diagram.
#include "app/sdimain.h"

namespace kvx {

void TSDIAppForm::SpeedButton1Click() { ToggleChannelButton(0); }
void TSDIAppForm::SpeedButton2Click() { ToggleChannelButton(1); }
void TSDIAppForm::SpeedButton3Click() { ToggleChannelButton(2); }
void TSDIAppForm::SpeedButton4Click() { ToggleChannelButton(3); }
void TSDIAppForm::SpeedButton5Click() { ToggleChannelButton(4); }
void TSDIAppForm::SpeedButton6Click() { ToggleChannelButton(5); }
void TSDIAppForm::SpeedButton7Click() { ToggleChannelButton(6); }
void TSDIAppForm::SpeedButton8Click() { ToggleChannelButton(7); }

void TSDIAppForm::ToggleChannelButton(int k) {
  switch (PendingSettings.TriggerMode) {
    case AutoCmp:
      TriggerLevels[k] = (TriggerLevels[k] + 1) % 2;
      ChannelButtons[k]->SetGlyph(*LevelImages[TriggerLevels[k]]);
      break;
    case AutoEdge:
      // The clicked channel becomes the edge channel and its own entry flips; the former
      // edge channel's entry keeps its value, unseen.
      EdgeChannel = k;
      TriggerLevels[k] = (TriggerLevels[k] + 1) % 2;
      ChannelButtons[k]->SetGlyph(*EdgeImages[TriggerLevels[k]]);
      for (int j = 0; j < kChannelCount; ++j)
        if (j != k) ChannelButtons[j]->SetGlyph(Image5);
      break;
    default:  // Manual: the buttons mean nothing
      break;
  }
}

void TSDIAppForm::ShowChannelButtons(const ChannelButtonStates& states) {
  for (int k = 0; k < kChannelCount; ++k) {
    ChannelButtons[k]->SetGlyph(Picture(states[k].Glyph));
    ChannelButtons[k]->setEnabled(states[k].Enabled);
  }
}

const GlyphPicture& TSDIAppForm::Picture(GlyphImage image) const {
  switch (image) {
    case GlyphImage::Image1: return Image1;
    case GlyphImage::Image2: return Image2;
    case GlyphImage::Image3: return Image3;
    case GlyphImage::Image4: return Image4;
    case GlyphImage::Image5: break;
  }
  return Image5;
}

}  // namespace kvx
