// Python's own header goes first, as it asks.
#include <Python.h>

#include "decode/python_lock.h"

namespace kvx::decode::detail {

PythonLock::PythonLock() : state_(PyGILState_Ensure()) {}

PythonLock::~PythonLock() { PyGILState_Release(static_cast<PyGILState_STATE>(state_)); }

}  // namespace kvx::decode::detail
