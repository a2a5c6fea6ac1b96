#pragma once
// What the decoder library's users inside this folder share: the library keeps global lists
// (decoders, sessions) that it does not guard, so every call into it is made under one lock,
// a session's samples one chunk at a time. Its error messages, which it logs rather than
// returns, are collected for the run that caused them.
#include <functional>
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

// Hears the first line of every error message the library logs, on the thread that logs it
// (often a decoder's own thread), one message at a time. A listener may not call the library.
using EngineMessageListener = std::function<void(const std::string& message)>;
int AddEngineMessageListener(EngineMessageListener listener);
void RemoveEngineMessageListener(int id);

}  // namespace kvx::decode::detail
