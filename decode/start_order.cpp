#include "decode/start_order.h"

#include <tuple>

namespace kvx::decode {

StartOrder::StartOrder(std::size_t window, Output output)
    : window_(std::max<std::size_t>(window, 1)), output_(std::move(output)) {}

bool StartOrder::Later::operator()(const Held& a, const Held& b) const {
  return std::tie(a.Start, a.Stack, a.Arrival) > std::tie(b.Start, b.Stack, b.Arrival);
}

void StartOrder::Release() {
  // The queue hands out its top only as a const reference; the annotation is not needed after.
  output_(held_.top().Item);
  held_.pop();
}

void StartOrder::Add(std::size_t stack, Annotation annotation) {
  const std::uint64_t start = annotation.StartSample;
  held_.push({start, stack, arrivals_++, std::move(annotation)});
  if (held_.size() > window_) Release();
}

void StartOrder::Flush() {
  while (!held_.empty()) Release();
}

}  // namespace kvx::decode
