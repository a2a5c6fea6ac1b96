#pragma once
#include <QStringList>

namespace kvx::cli {

// korvex-cli decoders [--json]
int RunDecoders(const QStringList& arguments);

// korvex-cli decode FILE -P DECODER[:ID=VALUE...][,DECODER...] [-A DECODER[=CLASS[:CLASS...]]]
//                   [--format text|jsonl|csv] [-o OUT] [--force]
int RunDecode(const QStringList& arguments);

}  // namespace kvx::cli
