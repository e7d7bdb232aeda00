// The members of the library's own controls (the pictures, the window parts, the
// chart view): Let/Get members that the container reaches by name and that run
// under their report names ("W Let AnzahlZeilen", "P Get WebHeight"). Each is
// registered once; a member the control lacks fails with 438 as late binding did.
//
// A control declares its members as fields, one line each, in the order of its
// interface:
//   MemberField<int16_t> m_max_zeilen{*this, "MaxZeilen", "W Let MaxZeilen", "W Get MaxZeilen"};
//   MemberField<int16_t> m_anzahl_zeilen{*this, "AnzahlZeilen", "W Let AnzahlZeilen", "W Get AnzahlZeilen",
//                                        &Window::let_anzahl_zeilen};
//   MemberAction m_neue_daten{*this, "NeueDaten", "W Let NeueDaten", "", &Window::let_neue_daten};
// The field keeps its value in the member table (the dump shows it, a container
// reads it by name) and reads it back typed: m_max_zeilen() is an int16_t.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

// How a stored member's type is kept in its Value: a Let converts with the panel
// platform's conversions (16- and 32-bit integers round halves to even and fail with
// 6 out of range, text that is no number fails with 13).
template <class T>
struct MemberType;

// The actions of a member of control C: a Let with the value, a Get with its result.
template <class C>
using MemberLet = void (std::type_identity_t<C>::*)(Procedure&, const Value&);
template <class C>
using MemberGet = Value (std::type_identity_t<C>::*)(Procedure&);
template <>
struct MemberType<int16_t> {
    static int16_t from(const Value& v) { return to_int16(v); }
    static Value to(int16_t v) { return v; }
};
template <>
struct MemberType<int32_t> {
    static int32_t from(const Value& v) { return to_int32(v); }
    static Value to(int32_t v) { return v; }
};
template <>
struct MemberType<bool> {
    static bool from(const Value& v) { return to_flag(v); }
    static Value to(bool v) { return v; }
};
template <>
struct MemberType<std::string> {
    static std::string from(const Value& v) { return to_text(v); }
    static Value to(std::string v) { return v; }
};
// Fonts are kept as font_value text ("name|size|bold").
template <>
struct MemberType<Font> {
    static Font from(const Value& v) { return font_from_value(v); }
    static Value to(const Font& v) { return font_value(v); }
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
    // there and the caller goes on. Fails with 438 when the control lacks the member
    // or cannot set it.
    void let(std::string_view member, const Value& value);
    // Runs the member's Get under its report name; a result that could not be
    // computed is empty. Fails with 438 when the control lacks the member or cannot
    // read it.
    [[nodiscard]] Value get_member(std::string_view member);
    // How often the member was set by name; fails with 438 when there is no such member.
    [[nodiscard]] long lets(std::string_view member) const;
    // The stored value of a member; fails with 438 when there is none.
    [[nodiscard]] const Value& stored(std::string_view member) const;
    // In the order they were declared; a redeclared member keeps its place.
    [[nodiscard]] const std::deque<Member>& members() const { return m_members; }

protected:
    [[nodiscard]] Module& module() const { return m_module; }

    // Registers a member, or gives a declared one new reports and a new design value;
    // the design value is no write.
    Member& declare_member(std::string name, std::string let_report, std::string get_report, bool stored = true,
                           Value initial = Value());
    // Counts one write on the control's own counter.
    virtual void count_member_write() = 0;

private:
    template <class T>
    friend class MemberField;
    friend class MemberAction;

    // A stored member's new value, counted as a write like any property write.
    void store(Member& member, Value value);
    // Stores a value that differs from the stored one; an equal value writes nothing.
    void keep(Member& member, Value value);

    Member* find_member(std::string_view name);
    [[nodiscard]] const Member* find_member(std::string_view name) const;

    Module& m_module;
    std::deque<Member> m_members;  // stable places: the fields refer to their members
};

// A member that keeps a value of type T, declared as a field of the control C that
// hosts it. Without a Let action a Let keeps the value converted to T (an equal value
// writes nothing); without a Get action a Get returns the stored value. An empty
// report leaves the member without that side. It starts as T{} (zero, false, empty,
// the design font), which is no write.
template <class T>
class MemberField {
public:
    template <class C>
    MemberField(C& host, std::string_view name, std::string_view let_report, std::string_view get_report,
                MemberLet<C> let = nullptr, MemberGet<C> get = nullptr)
        : m_host(host),
          m_member(m_host.declare_member(std::string(name), std::string(let_report), std::string(get_report), true,
                                         MemberType<T>::to(T{}))) {
        if (let) m_member.let = [&host, let](Procedure& p, Member&, const Value& v) { (host.*let)(p, v); };
        else m_member.let = [this](Procedure&, Member&, const Value& v) { keep(MemberType<T>::from(v)); };
        if (get) m_member.get = [&host, get](Procedure& p, const Member&) { return (host.*get)(p); };
    }
    MemberField(const MemberField&) = delete;
    MemberField& operator=(const MemberField&) = delete;

    // The stored value, typed.
    [[nodiscard]] T operator()() const { return MemberType<T>::from(m_member.value); }
    // Stores a value that differs from the stored one, counted as one write.
    void keep(const T& v) { m_host.keep(m_member, MemberType<T>::to(v)); }
    // Stores the value and counts the write, also when it is the same.
    void store(const T& v) { m_host.store(m_member, MemberType<T>::to(v)); }

private:
    MemberHost& m_host;
    Member& m_member;
};

// A member that keeps nothing: a Let that acts, a Get that computes. Either may be
// missing (an empty report).
class MemberAction {
public:
    template <class C>
    MemberAction(C& host, std::string_view name, std::string_view let_report, std::string_view get_report,
                 MemberLet<C> let, MemberGet<C> get = nullptr)
        : m_member(static_cast<MemberHost&>(host).declare_member(std::string(name), std::string(let_report),
                                                                 std::string(get_report), false)) {
        if (let) m_member.let = [&host, let](Procedure& p, Member&, const Value& v) { (host.*let)(p, v); };
        if (get) m_member.get = [&host, get](Procedure& p, const Member&) { return (host.*get)(p); };
    }
    MemberAction(const MemberAction&) = delete;
    MemberAction& operator=(const MemberAction&) = delete;

private:
    Member& m_member;
};

// A control of kind Base (Control, PictureBox, ...) with a member table.
template <class Base>
class MemberControlOf : public Base, public MemberHost {
public:
    template <class... Args>
    explicit MemberControlOf(Module& module, Args&&... args) : Base(std::forward<Args>(args)...), MemberHost(module) {}
    [[nodiscard]] const MemberHost* member_host() const override { return this; }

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
