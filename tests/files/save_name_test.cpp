/*
 * Checks CaptureSaveName against a table: a name is kept only when, after its last slash, the
 * first extension is exactly ".kvx" and ends it; otherwise ".kvx" is appended.
 */
#include "files/save_name.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(CaptureSaveName, KeepsANameWhoseFirstExtensionEndsIt) {
  // Case counts and a second ".kvx" does not: "run1.KVX" and "a.kvx.kvx" each gain another.
  struct Case { const char* chosen; const char* saved; } cases[] = {
      {"run1", "run1.kvx"},
      {"run1.kvx", "run1.kvx"},
      {"run1.KVX", "run1.KVX.kvx"},
      {"a.kvx.txt", "a.kvx.txt.kvx"},
      {"a.kvx.kvx", "a.kvx.kvx.kvx"},
      {".kvx", ".kvx"},
      {"kvx", "kvx.kvx"},
      {"", ".kvx"},
      {"/home/me/data.kvx/run", "/home/me/data.kvx/run.kvx"},
      {"/home/me/captures/run.kvx", "/home/me/captures/run.kvx"},
      {"run1.kv", "run1.kv.kvx"},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptureSaveName(c.chosen), c.saved) << c.chosen;
}

}  // namespace
}  // namespace kvx
