#include "efficiency/window_column.h"

#include "window/window.h"

namespace qel {

Window& WindowColumn::part(int i) const { return deref(m_parts[i]); }

int16_t WindowColumn::member16(int i, std::string_view member) const { return to_int16(part(i).get_member(member)); }

}  // namespace qel
