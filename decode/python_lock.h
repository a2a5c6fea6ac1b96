#pragma once
// Holds the decoder library's Python interpreter lock for a scope. The library reads its global
// lists of sessions and decoder instances on the decoders' threads while they hold this lock,
// so whoever changes those lists (a session made, set up or destroyed) holds it too.
namespace kvx::decode::detail {

class PythonLock {
 public:
  PythonLock();
  ~PythonLock();
  PythonLock(const PythonLock&) = delete;
  PythonLock& operator=(const PythonLock&) = delete;

 private:
  int state_;
};

}  // namespace kvx::decode::detail
