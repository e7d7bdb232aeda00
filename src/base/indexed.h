// The system's tables are declared with their own bounds (rows 1 to 10, key
// figures 10 to 50); Indexed keeps those bounds, so an index is written as the
// system writes it and one outside fails as the platform fails.
#pragma once

#include <array>
#include <cstddef>

#include "base/value.h"

namespace qel {

template <class T, int Lower, int Upper>
class Indexed {
    static_assert(Lower <= Upper);

public:
    static constexpr int lower = Lower;
    static constexpr int upper = Upper;

    // Subscript out of range (9) outside lower..upper.
    [[nodiscard]] T& operator[](int i) { return m_items[slot(i)]; }
    [[nodiscard]] const T& operator[](int i) const { return m_items[slot(i)]; }

    [[nodiscard]] auto begin() { return m_items.begin(); }
    [[nodiscard]] auto end() { return m_items.end(); }
    [[nodiscard]] auto begin() const { return m_items.begin(); }
    [[nodiscard]] auto end() const { return m_items.end(); }

private:
    static std::size_t slot(int i) {
        if (i < Lower || i > Upper) raise(err::Subscript);
        return static_cast<std::size_t>(i - Lower);
    }

    std::array<T, static_cast<std::size_t>(Upper - Lower + 1)> m_items{};
};

}  // namespace qel
