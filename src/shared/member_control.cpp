/*
 * Keeps a control's members in a table and runs their Let and Get by name. Each call finds the
 * member, then runs its action, or the plain store or read, as a step of the procedure made when
 * it was declared. Changes to a value go through store, which counts them on the control.
 */
#include "shared/member_control.h"

#include <utility>

#include "shared/procedure.h"

namespace qel {

Member& MemberHost::declare_member(std::string name, std::string let_report, std::string get_report, bool stored,
                                   Value initial) {
    Member* m = find_member(name);
    if (!m) {
        m = &m_members.emplace_back();
        m->name = std::move(name);
    }
    // A derived control may give a member a new design value or new reports.
    m->let_report = std::move(let_report);
    m->get_report = std::move(get_report);
    m->stored = stored;
    m->value = std::move(initial);
    // An empty report leaves the procedure null, which is how let and get_member recognise a side
    // the member lacks.
    m->let_procedure = m->let_report.empty() ? nullptr : std::make_unique<Procedure>(m_module, m->let_report);
    m->get_procedure = m->get_report.empty() ? nullptr : std::make_unique<Procedure>(m_module, m->get_report);
    return *m;
}

Member* MemberHost::find_member(std::string_view name) {
    // Without as_const this overload would call itself.
    return const_cast<Member*>(std::as_const(*this).find_member(name));
}

const Member* MemberHost::find_member(std::string_view name) const {
    for (const Member& m : m_members)
        if (m.name == name) return &m;
    return nullptr;
}

bool MemberHost::has_member(std::string_view name) const { return find_member(name) != nullptr; }

void MemberHost::let(std::string_view member, const Value& value) {
    Member* found = find_member(member);
    if (!found || !found->let_procedure) raise(err::NoSuchMember);
    Member& m = *found;
    // Counted before the step runs, so a Let that fails is included.
    ++m.lets;
    Procedure& p = *m.let_procedure;
    p.step([&] {
        if (m.let) m.let(p, m, value);
        else store(m, value);
    });
}

Value MemberHost::get_member(std::string_view member) {
    const Member* found = find_member(member);
    if (!found || !found->get_procedure) raise(err::NoSuchMember);
    const Member& m = *found;
    Value result;
    Procedure& p = *m.get_procedure;
    // The result is assigned only when the Get completes, so a failing step leaves it empty.
    p.step([&] { result = m.get ? m.get(p, m) : m.value; });
    return result;
}

long MemberHost::lets(std::string_view member) const {
    const Member* m = find_member(member);
    if (!m) raise(err::NoSuchMember);
    return m->lets;
}

const Value& MemberHost::stored(std::string_view member) const {
    const Member* m = find_member(member);
    // Members declared as action-only are refused here even though they exist.
    if (!m || !m->stored) raise(err::NoSuchMember);
    return m->value;
}

void MemberHost::store(Member& member, Value value) {
    member.value = std::move(value);
    count_member_write();
}

void MemberHost::keep(Member& member, Value value) {
    if (member.value == value) return;
    store(member, std::move(value));
}

}  // namespace qel
