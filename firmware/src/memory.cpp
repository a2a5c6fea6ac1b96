// The memory functions the compiler calls for copies and fills of objects. There is no C library,
// so they are here, in their plain form; the build keeps the compiler from turning these very
// loops back into calls to themselves (-fno-tree-loop-distribute-patterns).
#include <stddef.h>
#include <stdint.h>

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
}
