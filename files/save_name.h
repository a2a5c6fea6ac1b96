#pragma once
#include <string>
#include <string_view>

namespace kvx {

// The file name Save writes to. The chosen name is kept when its first ".kvx" (compared
// case-sensitively) forms its last four characters; every other name gets ".kvx" appended:
// "run1" -> "run1.kvx", "run1.kvx" stays, "run1.KVX" -> "run1.KVX.kvx",
// "a.kvx.txt" -> "a.kvx.txt.kvx", "a.kvx.kvx" -> "a.kvx.kvx.kvx".
std::string CaptureSaveName(std::string_view chosen);

}  // namespace kvx
