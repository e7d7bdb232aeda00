// Building the window, its layout for status and column kinds, its sunken frames
// and the symbols of its row keys.
#include <algorithm>
#include <cmath>

#include "shared/procedure.h"
#include "shared/scaling.h"
#include "window/window.h"

namespace qel {

namespace {

// Every child is placed against the 1280-pixel design at 15 twips per pixel, without font.
void place(Module& m, Control& c, double height, double left, double top, double width) {
    // The order is height, left, top, width, not the usual left, top, width, height; callers work
    // in doubles, which are narrowed to float here.
    PosObjekt(m, c, static_cast<float>(height), static_cast<float>(left), static_cast<float>(top),
              static_cast<float>(width), false, 8, 1280, 15, 15, false);
}

// Reads the control's present position, so the control must be placed before anything is lined up
// against it.
double right_of(const Control& c) { return c.left() + c.width(); }

// A picture that isn't there becomes an empty Value instead of being dereferenced.
Value picture_value(const Picture& picture) { return picture ? Value(*picture) : Value(); }

void colour_key(Key& key, const Module& m) {
    key.set("BackgroundColour", m.colours.Hintergrund);
    key.set("FaceColour", m.colours.TastenFarbe);
    key.set("LightColour", m.colours.HellFarbe);
    key.set("ShadowColour", m.colours.DunkelFarbe);
}

}  // namespace

// Placement runs from left to right and from rows to bars, since later steps read the positions
// that earlier ones set. Colours and symbols follow, then the frames, which are drawn around the
// finished layout, and last the chart, for column status 3 only.
void Window::build(Procedure& p) {
    Module& m = m_module;
    const ScreenValues& s = m.screen;
    const double px = s.TwipsProPixelX, py = s.TwipsProPixelY;
    const float key_height = m.effi.TastenHoehe;

    p.step([&] {
        // At 800 both the drawn frames and the picture box get a one-pixel edge. Otherwise only
        // the window's own width is set, and the picture box keeps the FrameWidth it has.
        if (s.Aufloesung == 800) {
            m_rahmen_breite = 1;
            m_wert2_pic->set("FrameWidth", 1);
        } else {
            m_rahmen_breite = 2;
        }
    });
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            // Both the row's offset and its sum with the start must fit 16 bits. With a start of
            // 600 and a distance of 300, row 3 lands at 600 + 600 = 1200.
            const int16_t top = to_int16(static_cast<double>(m.effi.ZeilenStart) +
                                         static_cast<double>(to_int16(m.effi.ZeilenAbstand * (r - 1))));
            place(m, BeschText(r), 0, 0, top, 0);
        });
        p.step([&] {
            // Values with a bar stand a little higher, so that the bar fits under the digits.
            // Never so high that the first value reaches into the key strip above it.
            const double k = !m_mit_prozent() ? 0
                                              : std::min(s.Aufloesung == 800 ? 3.0 : 4.0,
                                                         std::floor((m.effi.ZeilenStart - key_height) / py));
            // With a start of 360, keys 330 high and 15 twips per pixel, floor(30 / 15) = 2 limits
            // k, so the value stands 30 twips above its text. A start above the strip's lower edge
            // makes k negative; the max then leaves the value level with the text.
            place(m, Wert1(r), 0, 0, BeschText(r).top() - std::max(k, 0.0) * py, 0);
        });
    }
    Key& tkg = TasteKleinGross();
    Key& plus = TastePlus();
    Key& minus = TasteMinus();
    Key& nummer = NummerTaste();
    Key& prozent = ProzentTaste();
    p.step([&] { place(m, tkg, key_height, 0, 0, 0); });
    p.step([&] { place(m, plus, key_height, right_of(tkg) + px, 0, 0); });
    p.step([&] { place(m, minus, key_height, right_of(plus) + px, 0, 0); });
    p.step([&] { place(m, nummer, key_height, 0, 0, 0); });
    p.step([&] { place(m, prozent, key_height, right_of(nummer) + px, 0, 0); });
    // Fills the gap between the keys, one pixel clear on both sides, so nummer and minus must be
    // in place. With minus ending at 900, nummer at 3000 and px 15, the text starts at 915 and is
    // 3000 - 900 - 30 = 2070 wide, ending at 2985.
    p.step([&] { place(m, *m_über_text, 0, right_of(minus) + px, 0, nummer.left() - right_of(minus) - 2 * px); });
    p.step([&] { place(m, *m_wert2_pic, key_height, right_of(prozent) + px, 0, 0); });
    // The box takes whatever is left up to the window's right edge, so its left must be final
    // first.
    p.step([&] { m_wert2_pic->set("Width", width() - m_wert2_pic->left()); });
    // A second pass over the rows, because the second values take their place from the picture
    // box, which has only now got its width.
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            // The edge counts in pixels and is kept free on both sides: with FrameWidth 2 and px
            // 15 the value is inset by 30 twips and is 60 narrower than the box.
            const double f = to_double(m_wert2_pic->get("FrameWidth"));
            place(m, Wert2(r), 0, m_wert2_pic->left() + f * px, BeschText(r).top(), m_wert2_pic->width() - 2 * f * px);
        });
        p.step([&] {
            const Label& value = Wert1(r);
            // The bar overlaps the bottom of the value's box. At FaktorY 1 a value at 600 with
            // height 300 gets its bar from 870 to 990.
            place(m, Wert1Shape(r), 120 * s.FaktorY, value.left(), value.top() + value.height() - 30 * s.FaktorY, 0);
        });
    }
    p.step([&] { plus.set("Symbol", picture_value(m.effi.PlusBild)); });
    p.step([&] { minus.set("Symbol", picture_value(m.effi.MinusBild)); });
    p.step([&] { set("BackColor", m.colours.Hintergrund); });
    for (Key* key : {&tkg, &plus, &minus, &prozent, &nummer}) {
        p.step([&] { colour_key(*key, m); });
        if (key == &plus) p.step([&] { plus.set("Operable", m_plus_enabled()); });
        if (key == &minus) p.step([&] { minus.set("Operable", m_minus_enabled()); });
    }
    p.step([&] {
        m_wert2_pic->set("BackColor", m.colours.Hintergrund);
        m_wert2_pic->set("ShadedEdgeColour", m.colours.DunkelFarbe);
        m_wert2_pic->set("LitEdgeColour", m.colours.HellFarbe);
    });
    p.step([&] { m_über_text->set("ForeColor", m.colours.UeberschriftFarbe); });
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            for (Label* l : {&BeschText(r), &Wert1(r), &Wert2(r)}) l->set("ForeColor", m.colours.TextFarbe);
            Wert1Shape(r).set("BorderColor", m.colours.DunkelFarbe);
            Wert1Shape(r).set("FillColor", m.colours.DunkelFarbe);
        });
    }
    // Needs the keys, labels and picture box placed, as the frames take their corners from them.
    // It also sets the window's height and, for an expanded chart, the chart's height that is read
    // below.
    p.step([&] { HinterGrundErzeugen(); });
    if (m_spalten_status1() != 3) return;
    qel::ProdVerlauf& chart = *m_prod_verlauf;
    // The body's height is already the chart's; left unset it would be scaled once more.
    p.step([&] {
        place(m, chart, chart.height(), m_rahmen_breite * px, BeschText(1).top(), width() - 2 * m_rahmen_breite * px);
    });
    p.step([&] { chart.let("BackColor", m.colours.Hintergrund); });
    p.step([&] { chart.set("Visible", true); });
    p.step([&] { chart.let("Init", true); });
}

// Lays the window out for its display status: height, visible controls and frames, then the
// headers and key symbols. When expanded, the height is set before the body frames, because they
// reach down to height().
void Window::HinterGrundErzeugen() {
    Module& m = m_module;
    Procedure p(m, "W HinterGrundErzeugen");
    const ScreenValues& s = m.screen;
    const double px = s.TwipsProPixelX, py = s.TwipsProPixelY;
    const int32_t dark = m.colours.DunkelFarbe, lit = m.colours.HellFarbe, bg = m.colours.Hintergrund;
    Key& tkg = TasteKleinGross();
    Key& plus = TastePlus();
    Key& minus = TasteMinus();
    Key& nummer = NummerTaste();
    Key& prozent = ProzentTaste();
    PictureBox& pic = *m_wert2_pic;
    const bool chart = m_spalten_status1() == 3;

    // The frames are drawn anew over the whole surface; what was drawn before goes.
    clear_drawing();
    double strip = 0;
    p.step([&] { strip = tkg.height(); });
    // The body starts one frame width under the key strip: a strip of 330 with width 2 and py 15
    // gives 360.
    const double body_top = strip + m_rahmen_breite * py;
    // The conversion to 16 bits happens inside the step, so a corner out of range costs this one
    // frame and not the others.
    auto frame = [&](double x1, double y1, double x2, double y2, int32_t shadow, int32_t light, int32_t fill) {
        p.step([&] { Rahmen(to_int16(x1), to_int16(y1), to_int16(x2), to_int16(y2), shadow, light, true, fill); });
    };
    auto hide = [&](Control& c) { p.step([&] { c.change("Visible", false); }); };

    // Collapsed, the window shrinks to the key strip. The row labels aren't hidden here, only the
    // header controls are.
    if (m_anzeige_status() == 1) {
        frame(right_of(tkg) + px, 0, width(), strip, dark, lit, bg);
        for (Control* c : {static_cast<Control*>(&plus), static_cast<Control*>(&minus), static_cast<Control*>(&nummer),
                           static_cast<Control*>(&prozent), static_cast<Control*>(&pic)})
            hide(*c);
        p.step([&] { set("Height", tkg.top() + strip); });
    } else {
        // Brings back what the collapsed state hid.
        p.step([&] { plus.change("Visible", true); });
        p.step([&] { minus.change("Visible", true); });
        p.step([&] {
            const Label& last = BeschText(m_anzahl_zeilen());
            set("Height", last.top() + last.height() + 3 * py);
        });
        // The chart takes the place of both columns, so one body frame is enough. The hidden
        // picture box still marks its right edge.
        if (chart) {
            hide(nummer);
            hide(prozent);
            hide(pic);
            frame(right_of(minus) + px, 0, right_of(pic), strip, dark, lit, bg);
            frame(tkg.left(), body_top, right_of(pic), height(), dark, lit, bg);
        } else {
            const double column1 = nummer.left() - m_rahmen_breite * px;
            frame(right_of(minus) + px, 0, column1, strip, dark, lit, bg);
            // Edges and fill all in the background colour: this frame and the next paint plain
            // ground behind the keys, without a visible border.
            frame(tkg.left(), 0, right_of(minus) + px, strip, bg, bg, bg);
            frame(nummer.left() - px, 0, width(), strip, bg, bg, bg);
            frame(tkg.left(), body_top, column1, height(), dark, lit, bg);
            frame(nummer.left(), body_top, right_of(prozent), height(), dark, lit, bg);
            frame(pic.left(), body_top, right_of(pic), height(), dark, lit, bg);
            if (m_mit_prozent()) {
                p.step([&] { prozent.set("Symbol", picture_value(m.effi.ProzentBild)); });
            } else {
                // A plain column header over both key places.
                p.step([&] { nummer.set("Width", right_of(prozent) - nummer.left()); });
                // Replaces the face colour that colour_key gave this key, so colouring the keys
                // again afterwards would undo it.
                p.step([&] { nummer.set("FaceColour", bg); });
                p.step([&] { nummer.set("Selectable", false); });
            }
            p.step([&] { prozent.set("Redraw", true); });
            p.step([&] { prozent.change("Visible", true); });
        }
    }
    // Skipped when collapsed, since it would show the number key and the picture box again.
    if (m_anzeige_status() != 1) column_headers(p);
    p.step([&] { PfeileAnzeigen(); });
    p.step([&] { PlusMinusAnzeigen(); });
    if (chart && m_anzeige_status() == 2) {
        // From the first row down to the lower frame: a height of 4000, a first row at 600, width
        // 2 and py 15 leave 3370. The window's height must therefore be final.
        p.step([&] { m_prod_verlauf->set("Height", height() - BeschText(1).top() - m_rahmen_breite * py); });
        // A part built collapsed laid its browser out at the collapsed height.
        m_prod_verlauf->fit_browser(p);
    }
}

void Window::column_headers(Procedure& p) {
    const Module& m = m_module;
    Key& nummer = NummerTaste();
    PictureBox& pic = *m_wert2_pic;
    const double px = m.screen.TwipsProPixelX, py = m.screen.TwipsProPixelY;
    auto hide = [&](Control& c) { p.step([&] { c.change("Visible", false); }); };
    switch (m_spalten_status1()) {
        case 0:
            // Without a first column its values go along with its header. The other cases don't
            // show the values again.
            hide(nummer);
            for (int r = 1; r <= kRows; ++r) p.step([&] { Wert1(r).change("Visible", false); });
            break;
        case 1:
        case 2:
            p.step([&] {
                nummer.set("Symbol", picture_value(m_spalten_status1() == 1 ? m.effi.NummerBild : m.effi.UhrBild));
            });
            p.step([&] { nummer.set("Redraw", true); });
            p.step([&] { nummer.change("Visible", true); });
            break;
        default: break;
    }
    // With the chart the picture box was hidden by the caller and must stay so. Otherwise it is
    // shown even when the second status calls for no symbol.
    if (m_spalten_status1() != 3) {
        if (m_spalten_status2() == 1 || m_spalten_status2() == 2) {
            Image& sym = *m_wert2_sym;
            p.step([&] {
                sym.set("Picture", picture_value(m_spalten_status2() == 1 ? m.effi.NummerBild : m.effi.UhrBild));
            });
            // Centred on whole pixels.
            p.step([&] { sym.set("Left", std::floor((pic.width() - sym.width()) / 2 / px) * px); });
            // The floor moves an uneven remainder towards the top: box 330, symbol 250 and py 15
            // give 40 / 15 = 2.67, so 2 pixels or 30 twips.
            p.step([&] { sym.set("Top", std::floor((pic.height() - sym.height()) / 2 / py) * py); });
        }
        p.step([&] { pic.change("Visible", true); });
    }
}

void Window::Rahmen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t shadow, int32_t lit, bool fill,
                    int32_t fill_colour) {
    Procedure p(m_module, "W Rahmen");
    const bool thin = m_module.effi.DuennerRahmen;
    // Corners as 16-bit twips, as the surface takes them: an overflow skips that drawing step.
    auto at = [](int16_t v, int offset) { return static_cast<double>(to_int16(static_cast<double>(v) + offset)); };
    // The fill keeps clear of the edges, which are drawn after it: with the normal frame, 0 to
    // 3000 is filled from 30 to 2970.
    if (fill) {
        const int d = thin ? 15 : 30;
        p.step([&] { draw_box(at(x1, d), at(y1, d), at(x2, -d), at(y2, -d), fill_colour); });
    }
    FrameEdges(p, *this, x1, y1, x2, y2, shadow, lit, thin);
}

void Window::PfeileAnzeigen() {
    Procedure p(m_module, "W PfeileAnzeigen");
    Key& key = TasteKleinGross();
    if (m_anzeige_status() != 1) {
        p.step([&] { key.set("Symbol", picture_value(m_module.effi.PfeilHochBild)); });
    } else {
        p.step([&] { key.set("Symbol", picture_value(m_module.effi.PfeilRunterBild)); });
        // Set only while collapsed; when expanded, the key keeps the Operable it had.
        p.step([&] { key.set("Operable", m_taste_enabled()); });
    }
    p.step([&] { key.set("Redraw", true); });
}

// Symbols and Operable come from build; this only has both keys drawn again, in either display
// status.
void Window::PlusMinusAnzeigen() {
    Procedure p(m_module, "W PlusMinusAnzeigen");
    p.step([&] { TastePlus().set("Redraw", true); });
    p.step([&] { TasteMinus().set("Redraw", true); });
}

}  // namespace qel
