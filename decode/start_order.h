#pragma once
// Puts annotations that come as the decoders report them (each stack in its own order, the
// stacks interleaved) back in order of their start sample, holding at most `window` of them:
// when one more would pass that, the earliest is let go. The order is exact unless an
// annotation arrives after more than `window` annotations that start later than it, which then
// comes late instead of being held without bound (a decoder that floods cannot grow it). At
// one start sample, stack by stack, each stack's in the order reported.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "decode/annotation.h"

namespace kvx::decode {

class StartOrder {
 public:
  using Output = std::function<void(const Annotation&)>;
  StartOrder(std::size_t window, Output output);

  void Add(std::size_t stack, Annotation annotation);
  // Lets go of all that is held, in order.
  void Flush();

 private:
  struct Held {
    std::uint64_t Start;
    std::size_t Stack;
    std::uint64_t Arrival;
    Annotation Item;
  };
  struct Later {
    bool operator()(const Held& a, const Held& b) const;
  };
  void Release();

  std::size_t window_;
  Output output_;
  std::uint64_t arrivals_ = 0;
  std::priority_queue<Held, std::vector<Held>, Later> held_;
};

}  // namespace kvx::decode
