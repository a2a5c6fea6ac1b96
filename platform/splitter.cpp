/*
 * Makes each handle the splitter creates a SplitterHandle, and installs the accessible interfaces
 * whenever a splitter is built.
 */
#include "platform/splitter.h"

#include "platform/accessibility.h"

namespace kvx {

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  InstallAccessibleInterfaces();
}

QSplitterHandle* Splitter::createHandle() { return new SplitterHandle(orientation(), this); }

}  // namespace kvx
