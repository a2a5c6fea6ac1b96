#pragma once
// What the decoder library's users inside this folder share: the library keeps global lists
// (decoders, sessions) that it does not guard, so every call into it is made under one lock,
// a session's samples one chunk at a time. Its error messages, which it logs rather than
// returns, are collected for the run that caused them.
#include <mutex>
#include <string>

namespace kvx::decode::detail {

std::unique_lock<std::mutex> LockEngine();

// Forgets the collected error messages; the caller holds the lock.
void ClearEngineErrors();
// The first error message logged since the last clear (one line), empty when none was.
std::string FirstEngineError();
// The latest error message logged, whenever; empty when none ever was.
std::string LastEngineError();

}  // namespace kvx::decode::detail
