#include "qt/renderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "qt/paint_support.h"

namespace qel {

using namespace paint;

QColor panel_colour(int32_t bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

std::string archive_date_text(double date, int date_format) {
    return format_date(civil_from_serial(std::floor(date)), date_format);
}

namespace {

// The panel's fonts are named as on the original panel; where one is missing the
// nearest sans-serif face with Arabic glyphs stands in.
constexpr const char* kPanelFonts[] = {"Lucida Sans Unicode", "Lucida Sans", "MS Sans Serif", "Arial", "Tahoma"};
bool g_fonts_substituted = false;  // GUI thread only

std::vector<QString> missing_fonts() {
    std::vector<QString> missing;
    for (const char* name : kPanelFonts)
        if (!QFontDatabase::hasFamily(QString::fromLatin1(name))) missing.push_back(QString::fromLatin1(name));
    return missing;
}

}  // namespace

void PanelRenderer::look_up_fonts_ahead() {
    // The font database may be asked from any thread (Qt guards it); the substitutes
    // themselves are put in place on the GUI thread (substitute_fonts). Without a thread
    // to spare the first font asks itself.
    if (g_fonts_substituted || m_missing_fonts.valid()) return;
    try {
        m_missing_fonts = std::async(std::launch::async, missing_fonts);
    } catch (const std::system_error&) {}
}

void PanelRenderer::substitute_fonts() const {
    if (g_fonts_substituted) return;
    const std::vector<QString> missing = m_missing_fonts.valid() ? m_missing_fonts.get() : missing_fonts();
    for (const QString& name : missing) QFont::insertSubstitution(name, QStringLiteral("DejaVu Sans"));
    g_fonts_substituted = true;
}

QSize PanelRenderer::size(const PanelView& view) const {
    if (!view.root) return view.fallback_size;
    const int w = static_cast<int>(std::lround(number_of(*view.root, "Width") / view.twips_x));
    const int h = static_cast<int>(std::lround(number_of(*view.root, "Height") / view.twips_y));
    if (w <= 0 || h <= 0) return view.fallback_size;
    return {w, h};
}

double PanelRenderer::pt_to_px(const PanelView& view, double points) const {
    return points * 20.0 / view.twips_y;  // a point is 20 twips
}

double PanelRenderer::text_width(const QFont& font, const QString& text) {
    // Painted fonts differ by family, pixel size and weight only.
    const QString key = text + QChar(0x1f) + font.family() + QChar(0x1f) + QString::number(font.pixelSize()) +
                        (font.bold() ? u'b' : u'n');
    auto it = m_text_widths.constFind(key);
    if (it != m_text_widths.constEnd()) return it.value();
    if (m_text_widths.size() > 4096) m_text_widths.clear();  // changing values pass through
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    m_text_widths.insert(key, width);
    return width;
}

QFont PanelRenderer::font_of(const PanelView& view, const Control& c) const {
    substitute_fonts();
    QFont font(qstr(text_of(c, "FontName")));
    double points = number_of(c, "FontSize", 8.25);
    // A language label's size comes from its font class ("LSU12" = 12 points).
    const std::string font_class = text_of(c, "FontClass");
    if (font_class.size() > 3 && (font_class.rfind("LSU", 0) == 0 || font_class.rfind("lsu", 0) == 0)) {
        double parsed = 0;
        if (parse_number(std::string_view(font_class).substr(3), parsed) && parsed > 0) points = parsed;
    }
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pt_to_px(view, points)))));
    font.setBold(flag_of(c, "FontBold"));
    return font;
}

QRectF PanelRenderer::rect_of(const PanelView& view, const Control& control) const {
    return m_geometry.rect_of(view.root, scale_of(view), control);
}

const QImage& PanelRenderer::picture(const std::string& path) {
    const QString key = qstr(path);
    auto it = m_pictures.find(key);
    if (it == m_pictures.end()) it = m_pictures.insert(key, m_loader.take(key));
    return it.value();
}

std::string PanelRenderer::footer_key_picture(const PanelView& view, const Control& footer, int key) {
    const std::string name = text_of(footer, indexed_name("KeyPicture", key));
    if (name.empty() || !view.resolve) return {};
    try {
        return view.resolve(name);
    } catch (const RuntimeError&) {
        return {};  // a name the project cannot hold shows no picture
    }
}

void PanelRenderer::read_pictures_ahead(const PanelView& view) {
    if (!view.root) return;
    std::vector<QString> paths;
    auto note = [&](const std::string& path) {
        const QString key = qstr(path);
        if (!key.isEmpty() && !m_pictures.contains(key)) paths.push_back(key);
    };
    for_each_shown(*view.root, [&](const Control& c) {
        note(text_of(c, "Picture"));
        note(text_of(c, "Symbol"));
        if (is<Footer>(c))
            for (const int key : Footer::kShown) note(footer_key_picture(view, c, key));
    });
    m_loader.read_ahead(paths);
}

PanelRenderer::ShownView PanelRenderer::shown_view_of(const PanelView& view, QSize size) {
    ShownView v;
    v.root = view.root;
    v.size = size;
    v.twips_x = view.twips_x;
    v.twips_y = view.twips_y;
    v.texts = view.texts;
    v.language_name = view.language_name;
    v.title = view.title;
    v.right_to_left = view.right_to_left;
    for (const ArchivedShift& a : view.archived) v.archived.push_back(a.result);
    v.selector_first = view.selector_first;
    v.error_count = view.error_count;
    v.figures_dimmed = view.figures_dimmed;
    v.formula_panel = view.formulas.panel;
    v.formula_numbers = view.formulas.numbers;
    return v;
}

QRegion PanelRenderer::dirty_region(const PanelView& view) {
    const QSize panel = size(view);
    const QRegion all(QRect(QPoint(0, 0), panel));
    ShownView now = shown_view_of(view, panel);
    bool whole = !m_shown_view || !(*m_shown_view == now);
    m_shown_view = std::move(now);
    const QRegion formulas = formula_changes(view);
    if (!view.root) return whole ? all : QRegion();
    // Another view takes note of every control afresh (and forgets controls of an old
    // tree); else the rectangles before and after of what was written or moved.
    QRegion region;
    m_geometry.take_note(*view.root, scale_of(view), whole,
                         [&](const Control& c, const QRect* before, const QRect& after) {
                             if (is<Header>(c) || is<ShiftSelect>(c)) whole = true;
                             region += after;
                             if (before) region += *before;
                         });
    return whole ? all : (region + formulas) & all;
}

namespace {

// One paint of a region: the painter clipped to it with the panel's render hints, and the
// region the painters may skip outside of; both undone at its end.
class RegionPaint {
public:
    RegionPaint(QPainter& p, const QRegion& region, const QRegion*& current) : m_p(p), m_current(current) {
        p.save();
        p.setClipRegion(region, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        current = &region;
    }
    ~RegionPaint() {
        m_current = nullptr;
        m_p.restore();
    }
    RegionPaint(const RegionPaint&) = delete;
    RegionPaint& operator=(const RegionPaint&) = delete;

private:
    QPainter& m_p;
    const QRegion*& m_current;
};

}  // namespace

void PanelRenderer::paint(QPainter& p, const PanelView& view) {
    paint(p, view, QRegion(QRect(QPoint(0, 0), size(view))));
}

void PanelRenderer::paint(QPainter& p, const PanelView& view, const QRegion& region) {
    m_top = {};
    if (region.isEmpty()) return;
    const QSize panel = size(view);
    const RegionPaint scope(p, region, m_region);
    p.fillRect(QRect(QPoint(0, 0), panel), Qt::black);
    if (!view.root) return;
    paint_control(p, view, *view.root, QPointF(0, 0));
    paint_formula_key(p, view);

    // The header and an active selector stand above the pictures that share their host.
    std::vector<const Control*> headers, selectors;
    for_each_shown(*view.root, [&](const Control& c) {
        if (is<Header>(c)) headers.push_back(&c);
        if (is<ShiftSelect>(c) && flag_of(c, "Active")) selectors.push_back(&c);
    });
    m_top.root = view.root;
    for (const Control* h : headers) {
        const QRectF r = rect_of(view, *h);
        m_top.headers.emplace_back(h, r);
        paint_header(p, view, *h, r);
    }
    for (const Control* s : selectors) m_top.selectors.push_back(paint_selector(p, view, *s));
}

bool PanelRenderer::paint_header_part(QPainter& p, const PanelView& view, const QRegion& region) {
    if (!view.root || view.root != m_top.root || m_top.headers.size() != 1) return false;
    const auto& [header, r] = m_top.headers.front();
    // The pixels the header's opaque background covers whole.
    const QPoint top_left(static_cast<int>(std::ceil(r.left())), static_cast<int>(std::ceil(r.top())));
    const QPoint bottom_right(static_cast<int>(std::floor(r.right())) - 1,
                              static_cast<int>(std::floor(r.bottom())) - 1);
    if (region.isEmpty() || !QRect(top_left, bottom_right).contains(region.boundingRect())) return false;
    // Beside a selector's box only its veil shows over the header (a margin for its frame's pen).
    for (const QRectF& box : m_top.selectors)
        if (region.intersects(box.toAlignedRect().adjusted(-2, -2, 2, 2))) return false;
    const RegionPaint scope(p, region, m_region);
    paint_header(p, view, *header, r);
    for (size_t i = 0; i < m_top.selectors.size(); ++i) p.fillRect(region.boundingRect(), selector_veil());
    return true;
}

void PanelRenderer::paint_control(QPainter& p, const PanelView& view, const Control& c, QPointF origin) {
    if (!flag_of(c, "Visible", true)) return;
    const QRectF r = m_geometry.rect_in(view.root, scale_of(view), c, origin);
    // Nothing of a control or its children (clipped to it) reaches outside its rectangle.
    if (m_region && !m_region->intersects(PanelGeometry::touched(r))) return;
    // One painter per kind, each family in its own file, found along the kind's bases
    // (a language label paints as a label, a window part as a picture box); a kind that
    // paints its children itself says so. Header and selector are painted on top
    // (paint()), the language selector is not seen. Other kinds (hosts, pictures,
    // images) show their colour and picture.
    struct KindPainter {
        Painter paint;
        bool paints_children;
    };
    static const KindTable<KindPainter> kPainters{
        {&Label::descriptor(), {&PanelRenderer::paint_label, false}},
        {&Key::descriptor(), {&PanelRenderer::paint_key, false}},
        {&Shape::descriptor(), {&PanelRenderer::paint_shape, false}},
        {&Footer::descriptor(), {&PanelRenderer::paint_footer, false}},
        {&PictureBox::descriptor(), {&PanelRenderer::paint_picture_box, true}},
        {&Header::descriptor(), {nullptr, true}},
        {&ShiftSelect::descriptor(), {nullptr, true}},
        {&LanguageSelect::descriptor(), {nullptr, true}},
    };
    if (const KindPainter* painter = kPainters.find(c.control_class())) {
        if (painter->paint) (this->*painter->paint)(p, view, c, r);
        if (painter->paints_children) return;
    } else {
        paint_plain(p, view, c, r);
    }
    if (c.children().empty()) return;
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    for (const auto& child : c.children()) paint_control(p, view, *child, r.topLeft());
    p.restore();
}

Hit PanelRenderer::hit_test(const PanelView& view, QPointF pixel) {
    Hit hit;
    if (!view.root) return hit;
    // An active selector is modal: only its own parts answer.
    const Control* selector = nullptr;
    const Control* header = nullptr;
    std::vector<std::pair<const Control*, QRectF>> targets;  // keys and footers in paint order
    for_each_shown(*view.root, [&](const Control& c) {
        if (is<ShiftSelect>(c) && flag_of(c, "Active")) selector = &c;
        if (is<Header>(c)) header = &c;
        if (is<Key>(c) || is<Footer>(c)) targets.emplace_back(&c, rect_of(view, c));
    });

    if (selector) {
        const SelectorGeometry g = selector_geometry(view, *selector);
        if (g.cancel.contains(pixel)) return {Hit::Kind::SelectorCancel, selector, 0};
        if (g.up.contains(pixel)) return {Hit::Kind::SelectorUp, selector, 0};
        if (g.down.contains(pixel)) return {Hit::Kind::SelectorDown, selector, 0};
        if (g.list.contains(pixel)) {
            const int index = view.selector_first + static_cast<int>((pixel.y() - g.list.top()) / g.row_height);
            if (index >= 0 && index < static_cast<int>(view.archived.size()))
                return {Hit::Kind::SelectorShift, selector, index};
        }
        if (!g.box.contains(pixel)) return {Hit::Kind::SelectorOutside, selector, 0};
        return hit;
    }
    if (header) {
        const QRectF r = rect_of(view, *header);
        if (header_language_rect(r, view.right_to_left).contains(pixel)) return {Hit::Kind::Language, header, 0};
        if (view.error_count > 0 && header_errors_rect(r, view.right_to_left).contains(pixel))
            return {Hit::Kind::Errors, header, 0};
        if (r.contains(pixel)) return hit;
    }
    if (formula_key_rect(view).contains(pixel)) return {Hit::Kind::FormulaKey, view.formulas.panel, 0};
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!it->second.contains(pixel)) continue;
        const Control& c = *it->first;
        if (is<Key>(c)) return {Hit::Kind::Key, &c, 0};
        for (const int key : Footer::kShown)
            if (footer_key_rect(view, c, key).contains(pixel)) return {Hit::Kind::FooterKey, &c, key};
        return hit;
    }
    return hit;
}

}  // namespace qel
