// What compiled code calls and a C or C++ library would give: the memory functions for copies and
// fills of objects, in their plain form (the build keeps the compiler from turning these very
// loops back into calls to themselves: -fno-tree-loop-distribute-patterns), and the handler of a
// call to a pure virtual function, which cannot happen.
#include <stddef.h>
#include <stdint.h>

#include "restart.h"

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  while (count--) *to++ = *from++;
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  while (count--) *to++ = static_cast<uint8_t>(value);
  return destination;
}
void __cxa_pure_virtual() { kvx::pico::restart_through_watchdog(); }
}
