/*
 * Builds the name Save writes to by appending ".kvx" unless the chosen name's first ".kvx" is also
 * its ending.
 */
#include "files/save_name.h"

namespace kvx {

std::string CaptureSaveName(std::string_view chosen) {
  constexpr std::string_view kExtension = ".kvx";
  std::string name(chosen);
  const std::size_t first = chosen.find(kExtension);
  const bool endsWithFirst =
      first != std::string_view::npos && first + kExtension.size() == chosen.size();
  if (!endsWithFirst) name += kExtension;
  return name;
}

}  // namespace kvx
