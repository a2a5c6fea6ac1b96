#pragma once
// How assistive technology sees our own controls, where Qt's view of them falls short: check
// buttons whose accessible actions run their click, the status bar with its role, colour
// swatches that can be pressed, the diagram as a chart and the splitter handle as a separator
// whose position can be read and set, and
// windows made of plain widgets as windows named by their titles.

namespace kvx {

// Makes the interfaces above known to Qt; the controls concerned call it when they are made,
// so that it has run before anyone asks. Safe to call any number of times.
void InstallAccessibleInterfaces();

}  // namespace kvx
