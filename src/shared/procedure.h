// The failure rule: a procedure records its name; a failing step is reported
// under that name through FehlerMeldung and the next step runs. A value the
// failing step was to produce keeps what it had. A step ended by a standard-library
// exception also leaves that exception's own text in the runtime's log, so a fault of
// the code is not taken for bad data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/value.h"

namespace qel {

class Module;

// The failure a step ended with, as the platform's error object held it.
struct Failure {
    int number = 0;
    std::string description;
    std::string source;
    std::string what;        // a standard-library exception's text; empty for a runtime error
    std::string where = {};  // the place the failing value came from (RuntimeError::where)
};

namespace detail {
inline Failure library_failure(int number, const std::exception& e) {
    return {number, std::string(error_description(number)), std::string(kLibraryName), e.what()};
}

// Runs f; returns false when it threw, after handing the failure to failed (unless
// failed is nullptr). Programming errors of the standard library (out_of_range,
// bad_alloc, ...) count as runtime failures too, so that no fault in one step can take
// the panel down. The failure is made only when there is one, and nothing is prepared
// for it before: most steps succeed.
template <class F, class Failed>
bool run_guarded(F&& f, Failed&& failed) {
    auto fail = [&](auto&& make) {
        if constexpr (!std::is_null_pointer_v<std::remove_cvref_t<Failed>>) failed(make());
    };
    try {
        std::forward<F>(f)();
        return true;
    } catch (const RuntimeError& e) {
        fail([&] { return Failure{e.number, e.description, e.source, {}, e.where}; });
    } catch (const std::bad_alloc& e) {
        fail([&] { return library_failure(err::OutOfMemory, e); });
    } catch (const std::out_of_range& e) {
        fail([&] { return library_failure(err::Subscript, e); });
    } catch (const std::exception& e) {
        fail([&] { return library_failure(err::InvalidCall, e); });
    }
    return false;
}
}  // namespace detail

// Usage:
//   Procedure p(module, "D BildInit");
//   p.step([&] { ... });   // a failure is reported under "D BildInit"
//   p.step([&] { ... });   // and this step still runs
//
// A name given as a string literal is kept by reference, so that a procedure made on
// every notification allocates nothing; any other name is copied.
class Procedure {
public:
    template <size_t N>
    Procedure(Module& module, const char (&name)[N]) : m_module(module), m_name(name, N - 1) {}
    Procedure(Module& module, std::string name) : m_module(module), m_owned(std::move(name)), m_name(m_owned) {}
    // The name is prefix + name; prefix must outlive the procedure (a literal, as the
    // pictures' "D " and "E " are).
    template <size_t N>
    Procedure(Module& module, std::string_view prefix, const char (&name)[N])
        : m_module(module), m_prefix(prefix), m_name(name, N - 1) {}
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    // Runs one step; returns false when it failed (the failure is reported, and a
    // standard-library exception's text recorded).
    template <class F>
    bool step(F&& f) {
        return detail::run_guarded(std::forward<F>(f), [this](const Failure& failure) { report(failure); });
    }
    // Reports a failure that was caught elsewhere (a reader that passes its
    // failures to the caller) under this procedure's name.
    void report(const Failure& failure);
    // Logs a standard-library exception's text under this procedure's name, without
    // reporting it (the quiet form's failures are bad data unless they say otherwise).
    void note(const Failure& failure) const;
    [[nodiscard]] std::string name() const { return std::string(m_prefix) + std::string(m_name); }
    [[nodiscard]] Module& module() const { return m_module; }

private:
    Module& m_module;
    std::string m_owned;  // a name that is not a literal
    std::string_view m_prefix;
    std::string_view m_name;
};

// The quiet form for data handlers: runs f, returns false when it failed; the
// caller sets its fault flag instead of reporting. Within a procedure, a step ended
// by a standard-library exception still leaves its text in the log under p's name.
template <class F>
[[nodiscard]] bool attempt(const Procedure& p, F&& f) {
    return detail::run_guarded(std::forward<F>(f), [&p](const Failure& failure) { p.note(failure); });
}
// Outside any procedure (the runtime's own look-ups).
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
