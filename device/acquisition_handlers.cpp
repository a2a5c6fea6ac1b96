// GO, STOP and the acquisition's timer: the window passes them to the acquisition, which
// talks to the serial port and reports back through the window's host.
#include "app/sdimain.h"
#include "device/acquisition.h"
#include "device/window_acquisition_host.h"
#include "platform/serial_port.h"

namespace kvx {

void TSDIAppForm::SetSerialLink(std::unique_ptr<SerialLink> link) {
  if (Acquisition_ && Acquisition_->Running()) Acquisition_->Stop(StopOrigin::Acquisition);
  if (!AcquisitionHost_) AcquisitionHost_ = std::make_unique<WindowAcquisitionHost>(*this);
  Acquisition_.reset();
  Port = std::move(link);
  Acquisition_ = std::make_unique<kvx::Acquisition>(*Port, *AcquisitionHost_);
}

void TSDIAppForm::ToolButton19Click() { Acquisition_->Go(); }

void TSDIAppForm::GO1Click() { Acquisition_->Go(); }

void TSDIAppForm::ToolButton20Click() { Acquisition_->Stop(StopOrigin::ToolButton); }

void TSDIAppForm::STOP1Click() { Acquisition_->Stop(StopOrigin::MenuItem); }

void TSDIAppForm::Timer1Timer() { Acquisition_->Tick(); }

}  // namespace kvx
