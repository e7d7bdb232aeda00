// The members of the library's own controls (the pictures, the window parts, the
// chart view): Let/Get members that the container reaches by name and that run
// under their report names ("W Let AnzahlZeilen", "P Get WebHeight"). Each is
// registered once; a member the control lacks fails with 438 as late binding did.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <memory>

#include "base/value.h"
#include "panel/control.h"
#include "shared/procedure.h"

namespace qel {

class Module;

struct Member {
    std::string name;
    std::string let_report;  // empty: the member cannot be set
    std::string get_report;  // empty: the member cannot be read
    // A member that keeps a value (shown in the dump); action-only members do not.
    bool stored = false;
    Value value;
    long lets = 0;  // Lets run by name, so a container's notices can be counted
    // Without an action a Let stores the value and a Get returns it.
    std::function<void(Procedure&, Member&, const Value&)> let;
    std::function<Value(Procedure&, const Member&)> get;
    // The procedures the Let and the Get run as, made once with the member so that
    // a call by name allocates nothing.
    std::unique_ptr<Procedure> let_procedure, get_procedure;
};

// The member table of a library control. The control kinds differ (a picture is a
// plain control, a window part a picture box), so the table is a second base beside
// the control's own; MemberControlOf<Base> joins the two.
class MemberHost {
public:
    explicit MemberHost(Module& module) : m_module(module) {}
    virtual ~MemberHost() = default;
    MemberHost(const MemberHost&) = delete;
    MemberHost& operator=(const MemberHost&) = delete;

    [[nodiscard]] bool has_member(std::string_view name) const;
    // Runs the member's Let under its report name: a failing step is reported
    // there and the caller goes on. Fails with 438 when the control lacks the member.
    void let(std::string_view member, const Value& value);
    // Runs the member's Get under its report name; a result that could not be
    // computed is empty. Fails with 438 when the control lacks the member.
    [[nodiscard]] Value get_member(std::string_view member);
    // How often the member was set by name; fails with 438 when there is no such member.
    [[nodiscard]] long lets(std::string_view member) const;
    // The stored value of a member; fails with 438 when there is none.
    [[nodiscard]] const Value& stored(std::string_view member) const;
    [[nodiscard]] const std::vector<Member>& members() const { return m_members; }

    // One row of a member table (see declare_members).
    template <class C>
    struct Row {
        std::string_view name;
        std::string_view let_report;
        std::string_view get_report;
        void (C::*let)(Procedure&, Member&, const Value&) = nullptr;
        Value (C::*get)(Procedure&, const Member&) = nullptr;
        // Stored members keep their value; rows with a Let action and no Get usually do not.
        bool stored = true;
    };

protected:
    [[nodiscard]] Module& module() const { return m_module; }

    // Registers a member; its design value is no write.
    Member& declare_member(std::string name, std::string let_report, std::string get_report, bool stored = true,
                           Value initial = Value());
    // Registers a table of members of the derived control C.
    template <class C, size_t N>
    void declare_members(const Row<C> (&rows)[N]) {
        C& self = static_cast<C&>(*this);
        m_members.reserve(m_members.size() + N);
        for (const Row<C>& row : rows) {
            Member& m = declare_member(std::string(row.name), std::string(row.let_report), std::string(row.get_report),
                                       row.stored);
            if (auto f = row.let) m.let = [&self, f](Procedure& p, Member& mm, const Value& v) { (self.*f)(p, mm, v); };
            if (auto f = row.get) m.get = [&self, f](Procedure& p, const Member& mm) { return (self.*f)(p, mm); };
        }
    }
    // A stored member's new value, counted as a write like any property write.
    void store(Member& member, Value value);
    // Stores a value that differs from the stored one; an equal value writes nothing.
    void keep(Member& member, Value value);
    // The control's own typed calls: a member's Let or Get run under its report name
    // as by name, but not counted as a Let by name. 438 when the member cannot be set
    // or read.
    void run_let(Member& member, const Value& value);
    [[nodiscard]] Value run_get(const Member& member);
    // A declared member; 438 when there is none.
    [[nodiscard]] Member& member_named(std::string_view name);
    // Counts one write on the control's own counter.
    virtual void count_member_write() = 0;

private:
    Member* find_member(std::string_view name);
    [[nodiscard]] const Member* find_member(std::string_view name) const;

    Module& m_module;
    std::vector<Member> m_members;
};

// A control of kind Base (Control, PictureBox, ...) with a member table.
template <class Base>
class MemberControlOf : public Base, public MemberHost {
public:
    template <class... Args>
    explicit MemberControlOf(Module& module, Args&&... args) : Base(std::forward<Args>(args)...), MemberHost(module) {}

protected:
    using MemberHost::module;
    void count_member_write() override { this->count_write(); }
};

class MemberControl : public MemberControlOf<Control> {
public:
    MemberControl(std::string kind, std::string name, Module& module, int index = -1)
        : MemberControlOf<Control>(module, std::move(kind), std::move(name), index) {}
};

}  // namespace qel
