#pragma once
#include <QFont>

namespace kvx {

// The small sans-serif face the dialogs are laid out for (8 points): the classic dialog face
// where it exists, otherwise a face with the same metrics.
QFont DialogFont();

}  // namespace kvx
