// The failure number a call ends with; 0 when it returns.
#pragma once

#include <functional>

#include "base/value.h"

namespace qel::testing {

inline int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) { return e.number; }
    return 0;
}

}  // namespace qel::testing
