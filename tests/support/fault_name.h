#pragma once
// The name of a simulated device's fault as a test parameter's name: its command-line name
// without the hyphens ("wrong-crc" gives "wrongcrc").
#include <algorithm>
#include <string>

#include "sim/device_model.h"

namespace kvx::testing {

inline std::string FaultParameterName(sim::Fault mode) {
  for (const sim::FaultInfo& fault : sim::AllFaults())
    if (fault.Mode == mode) {
      std::string name(fault.Name);
      std::erase(name, '-');
      return name;
    }
  return "unknown";
}

}  // namespace kvx::testing
