// The keys of the title strip, each turned into an event for the container, and
// the window's description for the online help.
#include <charconv>

#include "shared/procedure.h"
#include "window/window.h"

namespace qel {

void Window::TasteKleinGross_Click() {
    Procedure p(m_module, "W TasteKleinGross_Click");
    p.step([&] {
        if (TasteClick) TasteClick();
    });
}

void Window::TastePlus_Click() {
    Procedure p(m_module, "W TastePlus_Click");
    p.step([&] {
        // The event takes both flags by reference, so they need to be variables. Whatever the
        // handler writes back into them is dropped when the step ends.
        bool plus = true, minus = false;
        if (PlusMinusClick) PlusMinusClick(plus, minus);
    });
}

void Window::TasteMinus_Click() {
    Procedure p(m_module, "W TasteMinus_Click");
    p.step([&] {
        bool plus = false, minus = true;
        if (PlusMinusClick) PlusMinusClick(plus, minus);
    });
}

// Asks for plain values (mode 0) through AnzeigeModus. Neither this handler nor the percent key's
// latches a key or redraws values; that happens in let_modus_geändert, which reads the mode from
// the module once ModusGeändert is set.
void Window::NummerTaste_Click() {
    Procedure p(m_module, "W NummerTaste_Click");
    p.step([&] {
        // Without percentages the number key is only a column header.
        if (!m_mit_prozent()) return;
        int16_t modus = 0;
        if (AnzeigeModus) AnzeigeModus(modus);
    });
}

void Window::ProzentTaste_Click() {
    Procedure p(m_module, "W ProzentTaste_Click");
    p.step([&] {
        // 1 is the value WerteAnzeigen compares ProzentModus with before it shows percentages.
        int16_t modus = 1;
        if (AnzeigeModus) AnzeigeModus(modus);
    });
}

namespace {

// A length in its shortest single-precision form: integral twips have no decimal point.
std::string length_text(double twips) {
    char buffer[32];
    // The cast to float matters: to_chars picks the fewest digits that identify the value in its
    // own type, so 0.1f gives "0.1" where the same value as a double would give a long tail. 405.0
    // gives "405". No terminator is written, hence the string is built from the range.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(twips));
    if (ec != std::errc()) raise(err::Overflow);
    return std::string(buffer, end);
}

std::string int16_text(double v) { return std::to_string(to_int16(v)); }

}  // namespace

// Writes one numbered section for the window, one for its title and, for window 1, three for its
// keys. HilfePosition is the number of the section being written and is moved on by reference.
// Starting at 4, window 1 uses 4 to 8 and leaves 9; any other window uses 4 and 5 and leaves 6.
void Window::help_sections(Procedure& p, int16_t Index, int16_t Top, int16_t Left, int16_t& HilfePosition,
                           const std::string& DateiName) {
    std::unique_ptr<LineWriter> file;
    p.step([&] { file = m_module.files().OpenAppend(DateiName); });
    // Each line is its own step: an unopened file reports every line and writes none.
    auto line = [&](auto&& text) {
        // The text is made inside the step, so a failing conversion costs that one line and the
        // following lines are still tried.
        p.step([&] {
            const std::string t = text();
            if (!file) raise(err::BadFileName);
            file->WriteLine(t);
        });
    };
    auto section = [&](auto&& body) {
        line([&] { return "[" + std::to_string(HilfePosition) + "]"; });
        body();
        // Counted in a step of its own after the body, so the number moves on even when lines of
        // the section failed.
        p.step([&] { HilfePosition = to_int16(static_cast<double>(HilfePosition) + 1); });
    };
    const std::string container = "ContainerIndex=" + std::to_string(Index);
    auto place_lines = [&](const Control& c) {
        line([&] { return "Height=" + length_text(c.height()); });
        line([&] { return "Left=" + length_text(c.left()); });
        line([&] { return "Top=" + length_text(c.top()); });
        line([&] { return "Width=" + length_text(c.width()); });
    };

    section([&] {
        line([] { return std::string("Name=WindowPart"); });
        line([&] { return "Index=" + std::to_string(Index); });
        line([&] { return "Height=" + length_text(height()); });
        // Left and Top are the whole twips handed in by the caller, whereas height and width are
        // read from the window here.
        line([&] { return "Left=" + std::to_string(Left); });
        line([&] { return "Top=" + std::to_string(Top); });
        line([&] { return "Width=" + length_text(width()); });
    });
    section([&] {
        const Label& title = *m_über_text;
        line([] { return std::string("Name=WindowPartText"); });
        // Window 1 gives title index 10 and tag number 110. The key sections below continue that
        // numbering with 11 to 13.
        line([&] { return "Index=" + int16_text(Index * 10.0); });
        line([&] { return "Height=" + length_text(title.height()); });
        line([&] { return "Left=" + length_text(title.left()); });
        line([&] { return "Top=" + length_text(title.top()); });
        line([] { return std::string("Alignment=7"); });
        line([&] { return "Width=" + length_text(title.width()); });
        line([] { return std::string("ContainerName=WindowPart"); });
        line([&] { return container; });
        line([&] { return "Tag=QEL_MainPicture.Effi." + int16_text(Index * 10.0 + 100); });
    });
    // The key indexes and tags are fixed texts, so they are written for window 1 alone; repeating
    // them for another window would give two sections the same index.
    if (Index == 1) {
        struct KeySection {
            const Key* key;
            const char* index;
            const char* tag;
        };
        for (const KeySection& k : {KeySection{&TasteMinus(), "13", "207"}, KeySection{&TastePlus(), "12", "206"},
                                    KeySection{&TasteKleinGross(), "11", "205"}}) {
            section([&] {
                line([] { return std::string("Name=WindowPartPart"); });
                line([&] { return std::string("Index=") + k.index; });
                place_lines(*k.key);
                line([] { return std::string("ContainerName=WindowPart"); });
                line([&] { return container; });
                line([&] { return std::string("Tag=QEL_MainPicture.Effi.") + k.tag; });
            });
        }
    }
    // With no open file this step fails like the lines before it, instead of calling Close through
    // a null pointer.
    p.step([&] {
        if (!file) raise(err::BadFileName);
        file->Close();
    });
}

}  // namespace qel
