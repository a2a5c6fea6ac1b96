// Handlers of controls whose behaviour is still being built. Each block moves to its own
// folder as its subsystem lands; until then the control exists and a click changes nothing.
#include "app/sdimain.h"

namespace kvx {

// Acquisition.
void TSDIAppForm::ToolButton19Click() {}
void TSDIAppForm::GO1Click() {}
void TSDIAppForm::ToolButton20Click() {}
void TSDIAppForm::STOP1Click() {}
void TSDIAppForm::Timer1Timer() {}

// Capture files.
void TSDIAppForm::FileOpen1Execute() {}
void TSDIAppForm::FileSave1Execute() {}
void TSDIAppForm::InstallCapture() {}
void TSDIAppForm::appEvKVXActivate() {}

}  // namespace kvx
