// The failure rule: a procedure records its name; a failing step is reported
// under that name through FehlerMeldung and the next step runs. A value the
// failing step was to produce keeps what it had.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/value.h"

namespace qel {

class Module;

// The failure a step ended with, as the platform's error object held it.
struct Failure {
    int number = 0;
    std::string description;
    std::string source;
};

namespace detail {
// Runs f; returns false and fills failure when it threw. Programming errors of
// the standard library (out_of_range, bad_alloc, ...) count as runtime failures
// too, so that no fault in one step can take the panel down.
template <class F>
bool run_guarded(F&& f, Failure* failure) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const RuntimeError& e) {
        if (failure) *failure = {e.number, e.description, e.source};
    } catch (const std::bad_alloc&) {
        if (failure) *failure = {err::OutOfMemory, std::string(error_description(err::OutOfMemory)), std::string(kLibraryName)};
    } catch (const std::out_of_range&) {
        if (failure) *failure = {err::Subscript, std::string(error_description(err::Subscript)), std::string(kLibraryName)};
    } catch (const std::exception&) {
        if (failure) *failure = {err::InvalidCall, std::string(error_description(err::InvalidCall)), std::string(kLibraryName)};
    }
    return false;
}
}  // namespace detail

// Usage:
//   Procedure p(module, "D BildInit");
//   p.step([&] { ... });   // a failure is reported under "D BildInit"
//   p.step([&] { ... });   // and this step still runs
class Procedure {
public:
    Procedure(Module& module, std::string_view name) : m_module(module), m_name(name) {}
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    // Runs one step; returns false when it failed (the failure is reported).
    template <class F>
    bool step(F&& f) {
        Failure failure;
        if (detail::run_guarded(std::forward<F>(f), &failure)) return true;
        report(failure);
        return false;
    }
    // Reports a failure that was caught elsewhere (a reader that passes its
    // failures to the caller) under this procedure's name.
    void report(const Failure& failure);
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] Module& module() const { return m_module; }

private:
    Module& m_module;
    std::string m_name;
};

// The quiet form for data handlers: runs f, returns false when it failed; the
// caller sets its fault flag instead of reporting.
template <class F>
[[nodiscard]] bool attempt(F&& f) {
    return detail::run_guarded(std::forward<F>(f), nullptr);
}

// Terminate handlers: failures are ignored.
template <class F>
void ignore_failures(F&& f) {
    (void)detail::run_guarded(std::forward<F>(f), nullptr);
}

}  // namespace qel
