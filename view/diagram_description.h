#pragma once
// The text alternative of the timing diagram, for assistive technology: what the diagram
// shows, as "Timing diagram, 8 channels, 8192 samples at 200kHz".
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

// An empty capture gives "no samples"; a frequency index outside the four known ones (possible
// only from a capture file) leaves the rate out.
std::string DiagramDescription(std::size_t samples, std::uint32_t frequencyIndex);

}  // namespace kvx
