#include "qt/renderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/value.h"

namespace qel {

namespace {

// The renderer must paint whatever state the tree is in: a property of the wrong
// type reads as the default instead of failing the paint.
double number_of(const Control& c, std::string_view property, double fallback = 0) {
    if (!c.has(property)) return fallback;
    try {
        return to_double(c.get(property));
    } catch (const RuntimeError&) {
        return fallback;
    }
}

bool flag_of(const Control& c, std::string_view property, bool fallback = false) {
    if (!c.has(property)) return fallback;
    try {
        return to_flag(c.get(property));
    } catch (const RuntimeError&) {
        return fallback;
    }
}

std::string text_of(const Control& c, std::string_view property) {
    if (!c.has(property)) return {};
    try {
        return to_text(c.get(property));
    } catch (const RuntimeError&) {
        return {};
    }
}

std::string indexed(std::string_view property, int index) {
    return std::string(property) + "(" + std::to_string(index) + ")";
}

QString qstr(const std::string& s) { return QString::fromStdString(s); }

QColor colour_of(const Control& c, std::string_view property, int32_t fallback) {
    return panel_colour(static_cast<int32_t>(number_of(c, property, fallback)));
}

bool is_picture_box(const Control& c) { return dynamic_cast<const PictureBox*>(&c) != nullptr; }

// Frame width in pixels of a framed picture box (0 for every other kind).
double frame_px(const Control& c) {
    if (!is_picture_box(c)) return 0;
    return std::clamp(number_of(c, "FrameWidth"), 0.0, 50.0);
}

// Text of a key in the current language, or the fallback when the texts have none.
QString text_or(const PanelView& view, const std::string& key, const char* fallback) {
    if (view.texts) {
        try {
            std::string t = view.texts->Text(key);
            if (!t.empty() && t != key) return qstr(t);
        } catch (const RuntimeError&) {
        }
    }
    return QString::fromUtf8(fallback);
}

const QColor kHeaderTop(24, 44, 84);
const QColor kHeaderBottom(10, 22, 48);
const QColor kFooterColour(46, 50, 56);

}  // namespace

QColor panel_colour(int32_t bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

std::string archive_date_text(double date, int date_format) {
    const CivilDate d = civil_from_serial(std::floor(date));
    char buf[32];
    if (date_format == 1)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    else if (date_format == 2)
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year, d.month, d.day);
    else
        std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
    return buf;
}

PanelRenderer::PanelRenderer() {
    // The panel's fonts are named as on the original panel; where one is missing the
    // nearest sans-serif face with Arabic glyphs stands in.
    static const bool substituted = [] {
        for (const char* missing : {"Lucida Sans Unicode", "Lucida Sans", "MS Sans Serif", "Arial", "Tahoma"})
            if (!QFontDatabase::hasFamily(QString::fromLatin1(missing)))
                QFont::insertSubstitution(QString::fromLatin1(missing), QStringLiteral("DejaVu Sans"));
        return true;
    }();
    (void)substituted;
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

QFont PanelRenderer::font_of(const PanelView& view, const Control& c) const {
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
    QPointF origin(0, 0);
    for (const Control* up = control.parent(); up; up = up->parent()) {
        const double f = frame_px(*up);
        origin += QPointF(number_of(*up, "Left") / view.twips_x + f, number_of(*up, "Top") / view.twips_y + f);
    }
    return {origin.x() + number_of(control, "Left") / view.twips_x, origin.y() + number_of(control, "Top") / view.twips_y,
            number_of(control, "Width") / view.twips_x, number_of(control, "Height") / view.twips_y};
}

const QImage& PanelRenderer::picture(const std::string& path) {
    const QString key = qstr(path);
    auto it = m_pictures.find(key);
    if (it == m_pictures.end()) it = m_pictures.insert(key, path.empty() ? QImage() : QImage(key));
    return it.value();
}

void PanelRenderer::paint(QPainter& p, const PanelView& view) {
    const QSize panel = size(view);
    p.fillRect(QRect(QPoint(0, 0), panel), Qt::black);
    if (!view.root) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    paint_control(p, view, *view.root, QPointF(0, 0));

    // The header and an active selector stand above the pictures that share their host.
    std::vector<const Control*> headers, selectors;
    std::function<void(const Control&)> collect = [&](const Control& c) {
        if (!flag_of(c, "Visible", true)) return;
        if (c.kind() == "Header") headers.push_back(&c);
        if (c.kind() == "ShiftSelect" && flag_of(c, "Active")) selectors.push_back(&c);
        for (const auto& child : c.children()) collect(*child);
    };
    collect(*view.root);
    for (const Control* h : headers) paint_header(p, view, *h, rect_of(view, *h));
    for (const Control* s : selectors) paint_selector(p, view, *s);
}

void PanelRenderer::paint_control(QPainter& p, const PanelView& view, const Control& c, QPointF origin) {
    if (!flag_of(c, "Visible", true)) return;
    const QRectF r(origin.x() + number_of(c, "Left") / view.twips_x, origin.y() + number_of(c, "Top") / view.twips_y,
                   number_of(c, "Width") / view.twips_x, number_of(c, "Height") / view.twips_y);
    const std::string& kind = c.kind();
    if (kind == "Header" || kind == "ShiftSelect" || kind == "LanguageSelect") return;  // header, selector: on top
    if (kind == "Label" || kind == "VWSIndex") {
        paint_label(p, view, c, r);
    } else if (kind == "Key") {
        paint_key(p, view, c, r);
    } else if (kind == "Shape") {
        paint_shape(p, c, r);
    } else if (kind == "Footer") {
        paint_footer(p, view, c, r);
    } else if (is_picture_box(c)) {
        paint_picture_box(p, view, c, r);
        return;  // paints its children inside its frame itself
    } else {
        // Hosts, pictures, images and kinds to come: their colour and picture, if any.
        if (c.has("BackColor")) p.fillRect(r, colour_of(c, "BackColor", 0));
        const std::string pic = text_of(c, "Picture");
        if (!pic.empty()) {
            const QImage& img = picture(pic);
            if (!img.isNull()) {
                p.save();
                p.setClipRect(r, Qt::IntersectClip);
                p.drawImage(r.topLeft(), img);
                p.restore();
            }
        }
    }
    if (c.children().empty()) return;
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    for (const auto& child : c.children()) paint_control(p, view, *child, r.topLeft());
    p.restore();
}

void PanelRenderer::paint_label(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    const bool language_label = c.kind() == "VWSIndex";
    // Language labels are opaque (the pictures give them the background colour); plain
    // labels stand transparent on the picture's background, as the counters do.
    if (language_label) p.fillRect(r, colour_of(c, "BackColor", 0xFFFFFF));
    std::string text = text_of(c, "Caption");
    if (language_label) {
        const std::string key = text_of(c, "TextKey");
        if (!key.empty() && view.texts) {
            try {
                text = view.texts->Text(key);
            } catch (const RuntimeError&) {
                text = key;
            }
        }
    }
    if (text.empty()) return;
    const int alignment = static_cast<int>(number_of(c, "Alignment"));
    Qt::Alignment h = Qt::AlignLeft;
    bool rtl = view.right_to_left;
    switch (alignment) {
        case 1: h = Qt::AlignRight; break;
        case 2: h = Qt::AlignHCenter; break;
        case 3: h = Qt::AlignRight; rtl = true; break;   // right-to-left forms of 0..2
        case 4: h = Qt::AlignLeft; rtl = true; break;
        case 5: h = Qt::AlignHCenter; rtl = true; break;
        default: break;
    }
    QTextOption option(h | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setFont(font_of(view, c));
    p.setPen(colour_of(c, "ForeColor", 0));
    p.drawText(r.adjusted(2, 0, -2, 0), qstr(text), option);
    p.restore();
}

void PanelRenderer::paint_symbol(QPainter& p, const QImage& image, const QRectF& area, bool greyed) {
    if (image.isNull() || area.width() < 1 || area.height() < 1) return;
    QSizeF s = image.size();
    if (s.width() > area.width() || s.height() > area.height()) s.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
    p.save();
    if (greyed) p.setOpacity(0.35);
    p.drawImage(target.toAlignedRect(), image);
    p.restore();
}

void PanelRenderer::paint_key(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    if (r.width() < 2 || r.height() < 2) return;
    const bool pressed = flag_of(c, "Pressed");
    const bool operable = flag_of(c, "Operable", true);
    const QColor light = colour_of(c, "LightColour", 0xFFFFFF);
    const QColor shadow = colour_of(c, "ShadowColour", 0x808080);
    QColor face = colour_of(c, "FaceColour", 0xC0C0C0);
    if (pressed) face = face.darker(118);

    p.fillRect(r, colour_of(c, "BackgroundColour", 0xC0C0C0));
    const QRectF k = r.width() > 8 && r.height() > 8 ? r.adjusted(1, 1, -1, -1) : r;
    p.fillRect(k, face);
    const double b = std::min(k.width(), k.height()) >= 28 ? 2 : 1;
    const QColor top_left = pressed ? shadow : light;
    const QColor bottom_right = pressed ? light : shadow;
    p.fillRect(QRectF(k.left(), k.top(), k.width(), b), top_left);
    p.fillRect(QRectF(k.left(), k.top(), b, k.height()), top_left);
    p.fillRect(QRectF(k.left(), k.bottom() - b, k.width(), b), bottom_right);
    p.fillRect(QRectF(k.right() - b, k.top(), b, k.height()), bottom_right);
    if (pressed) {  // a dark inner line makes the latched state plain at a glance
        p.fillRect(QRectF(k.left() + b, k.top() + b, k.width() - 2 * b, 1), shadow.darker(150));
        p.fillRect(QRectF(k.left() + b, k.top() + b, 1, k.height() - 2 * b), shadow.darker(150));
    }

    QRectF content = k.adjusted(b + 1, b + 1, -b - 1, -b - 1);
    if (pressed) content.translate(1, 1);
    const std::string symbol = text_of(c, "Symbol");
    if (!symbol.empty()) {
        paint_symbol(p, picture(symbol), content, !operable);
        return;
    }
    const std::string caption = text_of(c, "Caption");
    if (caption.empty()) return;
    QFont font = font_of(view, c);
    // Fit the caption to the key: a design font on a scaled key must not spill over.
    QFontMetricsF metrics(font);
    if (metrics.height() > content.height() && content.height() > 4)
        font.setPixelSize(std::max(6, static_cast<int>(content.height() * 0.8)));
    p.save();
    p.setClipRect(k, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(operable ? QColor(Qt::black) : shadow);
    p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, qstr(caption));
    p.restore();
}

void PanelRenderer::paint_shape(QPainter& p, const Control& c, const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.fillRect(r, colour_of(c, "FillColor", 0xFFFFFF));
    p.save();
    p.setPen(QPen(colour_of(c, "BorderColor", 0xFFFFFF), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void PanelRenderer::paint_picture_box(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const double f = frame_px(c);
    const QRectF inner = r.adjusted(f, f, -f, -f);
    p.fillRect(r, colour_of(c, "BackColor", 0x808000));
    p.save();
    p.setClipRect(inner, Qt::IntersectClip);
    const std::string pic = text_of(c, "Picture");
    if (!pic.empty()) {
        const QImage& img = picture(pic);
        if (!img.isNull()) p.drawImage(inner.topLeft(), img);
    }
    if (const auto* box = dynamic_cast<const PictureBox*>(&c)) {
        for (const DrawOp& op : box->drawing()) {
            const QColor colour = panel_colour(op.colour);
            const QPointF a(inner.left() + op.x1 / view.twips_x, inner.top() + op.y1 / view.twips_y);
            const QPointF z(inner.left() + op.x2 / view.twips_x, inner.top() + op.y2 / view.twips_y);
            if (op.kind == DrawOp::Kind::Line) {
                p.setPen(QPen(colour, 1));
                p.drawLine(a, z);
            } else {
                // A filled box includes both corner points, as the platform draws it.
                QRectF box_rect = QRectF(a, z).normalized();
                box_rect.setWidth(box_rect.width() + 1);
                box_rect.setHeight(box_rect.height() + 1);
                p.fillRect(box_rect, colour);
            }
        }
    }
    for (const auto& child : c.children()) paint_control(p, view, *child, inner.topLeft());
    p.restore();
    if (f > 0) {  // sunken: shaded edge above and left, lit edge below and right
        const QColor shaded = colour_of(c, "ShadedEdgeColour", 0x808080);
        const QColor lit = colour_of(c, "LitEdgeColour", 0xFFFFFF);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), f), shaded);
        p.fillRect(QRectF(r.left(), r.top(), f, r.height()), shaded);
        p.fillRect(QRectF(r.left() + f, r.bottom() - f, r.width() - f, f), lit);
        p.fillRect(QRectF(r.right() - f, r.top() + f, f, r.height() - f), lit);
    }
}

std::vector<QRectF> PanelRenderer::footer_slots(const QRectF& footer) const {
    std::vector<QRectF> places;
    const int n = static_cast<int>(std::size(kFooterShown));
    const double gap = footer.height() >= 60 ? 4 : 2;
    const double w = (footer.width() - gap) / n;
    const double side = std::min(w - gap, footer.height() - 2 * gap);
    for (int i = 0; i < n; ++i) {
        const double cx = footer.left() + gap / 2 + w * (i + 0.5);
        places.emplace_back(cx - (w - gap) / 2, footer.center().y() - side / 2, w - gap, side);
    }
    return places;
}

void PanelRenderer::paint_footer(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    p.fillRect(r, kFooterColour);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kFooterColour.lighter(160));
    // The help key belongs to pictures that give their keys help entries.
    bool has_help = flag_of(c, indexed("KeyEnabled", 21));
    for (int k : Footer::kKeys) has_help = has_help || !text_of(c, indexed("KeyHelp", k)).empty();

    const std::vector<QRectF> places = footer_slots(r);
    for (size_t i = 0; i < places.size(); ++i) {
        const int k = kFooterShown[i];
        const QRectF s = places[i];
        const bool enabled = k == 21 ? has_help : flag_of(c, indexed("KeyEnabled", k));
        const bool pressed = flag_of(c, indexed("KeyPressed", k));
        if (!enabled) {  // an unused key: an empty recess in the bar
            p.fillRect(s, kFooterColour.darker(130));
            continue;
        }
        QColor face = colour_of(c, indexed("KeyColourShown", k), 0xC0C0C0);
        if (pressed) face = face.darker(125);
        p.fillRect(s, face);
        const QColor light = face.lighter(150), dark = face.darker(200);
        const QColor tl = pressed ? dark : light, br = pressed ? light : dark;
        p.fillRect(QRectF(s.left(), s.top(), s.width(), 2), tl);
        p.fillRect(QRectF(s.left(), s.top(), 2, s.height()), tl);
        p.fillRect(QRectF(s.left(), s.bottom() - 2, s.width(), 2), br);
        p.fillRect(QRectF(s.right() - 2, s.top(), 2, s.height()), br);
        QRectF content = s.adjusted(4, 4, -4, -4);
        if (pressed) content.translate(1, 1);
        const std::string name = text_of(c, indexed("KeyPicture", k));
        QImage img;
        if (!name.empty() && view.resolve) {
            try {
                img = picture(view.resolve(name));
            } catch (const RuntimeError&) {
            }
        }
        if (!img.isNull()) {
            paint_symbol(p, img, content, false);
        } else {
            // A key without a picture shows its number (the help key a question mark).
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            font.setPixelSize(std::max(8, static_cast<int>(content.height() * 0.45)));
            p.save();
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(content, Qt::AlignCenter, k == 21 ? QStringLiteral("?") : QStringLiteral("F%1").arg(k));
            p.restore();
        }
    }
}

// The language and the error badge stand at the end of the title: on the right, or
// on the left when the language runs right to left.
QRectF PanelRenderer::header_language_rect(const QRectF& header, bool rtl) const {
    const double h = header.height() * 0.56, w = std::max(h * 3.4, 90.0), pad = header.height() * 0.25;
    return {rtl ? header.left() + pad : header.right() - w - pad, header.center().y() - h / 2, w, h};
}

QRectF PanelRenderer::header_errors_rect(const QRectF& header, bool rtl) const {
    const QRectF lang = header_language_rect(header, rtl);
    const double w = lang.height() * 2.0, gap = lang.height() * 0.4;
    return {rtl ? lang.right() + gap : lang.left() - gap - w, lang.top(), w, lang.height()};
}

void PanelRenderer::paint_header(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kHeaderTop);
    g.setColorAt(1, kHeaderBottom);
    p.fillRect(r, g);
    p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), QColor(200, 150, 30));

    std::string title = text_of(c, "Caption");
    if (title.empty()) title = view.title;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(10, static_cast<int>(r.height() * 0.38)));
    QTextOption title_option((view.right_to_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    title_option.setWrapMode(QTextOption::NoWrap);
    p.save();
    p.setFont(font);
    p.setPen(Qt::white);
    const bool rtl = view.right_to_left;
    const QRectF errors = header_errors_rect(r, rtl);
    const double pad = r.height() * 0.3;
    const QRectF title_rect = rtl ? QRectF(errors.right() + pad, r.top(), r.right() - errors.right() - 2 * pad, r.height())
                                  : QRectF(r.left() + pad, r.top(), errors.left() - r.left() - 2 * pad, r.height());
    p.drawText(title_rect, qstr(title), title_option);

    const QRectF lang = header_language_rect(r, rtl);
    p.fillRect(lang, QColor(40, 70, 120));
    p.setPen(QPen(QColor(140, 170, 220), 1));
    p.drawRect(lang.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(std::max(9, static_cast<int>(lang.height() * 0.55)));
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(lang, Qt::AlignCenter | Qt::TextSingleLine, qstr(view.language_name));

    if (view.error_count > 0) {
        p.fillRect(errors, QColor(190, 30, 30));
        p.setPen(Qt::white);
        p.drawText(errors, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("! %1").arg(view.error_count));
    }
    p.restore();
}

PanelRenderer::SelectorGeometry PanelRenderer::selector_geometry(const PanelView& view, const Control& selector) const {
    const QSize panel = size(view);
    const QRectF own = rect_of(view, selector);
    SelectorGeometry g;
    g.row_height = std::max(18.0, panel.height() / 26.0);
    const double width = std::clamp(std::max(own.width(), panel.width() * 0.42), 160.0, panel.width() - 8.0);
    const double max_height = panel.height() * 0.72;
    const double chrome = g.row_height * 2.6;  // title and the cancel row
    g.rows = std::max(1, static_cast<int>((max_height - chrome) / g.row_height));
    g.rows = std::min<int>(g.rows, std::max<int>(1, static_cast<int>(view.archived.size())));
    const double height = chrome + g.rows * g.row_height;
    double left = own.center().x() - width / 2;
    left = std::clamp(left, 4.0, panel.width() - width - 4.0);
    double top = std::clamp(own.top(), 4.0, std::max(4.0, panel.height() - height - 4.0));
    g.box = QRectF(left, top, width, height);
    g.title = QRectF(left, top, width, g.row_height * 1.2);
    g.list = QRectF(left + 6, g.title.bottom(), width - 12 - g.row_height, g.rows * g.row_height);
    g.up = QRectF(g.list.right() + 2, g.list.top(), g.row_height - 2, g.row_height);
    g.down = QRectF(g.list.right() + 2, g.list.bottom() - g.row_height, g.row_height - 2, g.row_height);
    g.cancel = QRectF(left + width / 2 - width * 0.2, g.list.bottom() + g.row_height * 0.2, width * 0.4, g.row_height * 1.0);
    return g;
}

int PanelRenderer::selector_rows(const PanelView& view) const {
    if (!view.root) return 0;
    int rows = 0;
    std::function<void(const Control&)> find = [&](const Control& c) {
        if (c.kind() == "ShiftSelect" && flag_of(c, "Active") && flag_of(c, "Visible", true))
            rows = selector_geometry(view, c).rows;
        for (const auto& child : c.children()) find(*child);
    };
    find(*view.root);
    return rows;
}

void PanelRenderer::paint_selector(QPainter& p, const PanelView& view, const Control& c) {
    const SelectorGeometry g = selector_geometry(view, c);
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size(view)), QColor(0, 0, 0, 110));  // the panel behind is not operable
    p.fillRect(g.box, QColor(236, 236, 236));
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.drawRect(g.box.adjusted(1, 1, -1, -1));
    p.fillRect(g.title.adjusted(2, 2, -2, 0), kHeaderTop);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(9, static_cast<int>(g.row_height * 0.6)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(g.title, Qt::AlignCenter, text_or(view, "QELShiftSelect.Title", "Archived shifts"));

    font.setBold(false);
    p.setFont(font);
    const int format = static_cast<int>(number_of(c, "DateFormat", 1));
    const QString shift_word = text_or(view, "QELShiftSelect.Shift", "Shift");
    const int first = std::clamp(view.selector_first, 0, std::max(0, static_cast<int>(view.archived.size()) - 1));
    if (view.archived.empty()) {
        p.setPen(Qt::black);
        p.drawText(g.list, Qt::AlignCenter, text_or(view, "QELShiftSelect.None", "No archived shifts"));
    }
    for (int row = 0; row < g.rows && first + row < static_cast<int>(view.archived.size()); ++row) {
        const ArchivedShift& s = view.archived[static_cast<size_t>(first + row)];
        const QRectF line(g.list.left(), g.list.top() + row * g.row_height, g.list.width(), g.row_height);
        p.fillRect(line.adjusted(0, 1, 0, -1), row % 2 ? QColor(222, 226, 232) : QColor(246, 246, 246));
        p.setPen(Qt::black);
        const QString text = QStringLiteral("%1    %2 %3").arg(qstr(archive_date_text(s.date, format)), shift_word).arg(s.shift);
        p.drawText(line.adjusted(8, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const bool can_up = first > 0;
    const bool can_down = first + g.rows < static_cast<int>(view.archived.size());
    for (const auto& [rect, enabled, glyph] : {std::tuple{g.up, can_up, QStringLiteral("▲")},
                                               std::tuple{g.down, can_down, QStringLiteral("▼")}}) {
        p.fillRect(rect, enabled ? QColor(190, 196, 206) : QColor(225, 225, 225));
        p.setPen(enabled ? Qt::black : Qt::gray);
        p.drawText(rect, Qt::AlignCenter, glyph);
    }
    p.fillRect(g.cancel, QColor(200, 200, 200));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(g.cancel.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::black);
    p.drawText(g.cancel, Qt::AlignCenter, text_or(view, "QELShiftSelect.Cancel", "Cancel"));
    p.restore();
}

Hit PanelRenderer::hit_test(const PanelView& view, QPointF pixel) {
    Hit hit;
    if (!view.root) return hit;
    // An active selector is modal: only its own parts answer.
    const Control* selector = nullptr;
    const Control* header = nullptr;
    std::vector<std::pair<const Control*, QRectF>> targets;  // keys and footers in paint order
    std::function<void(const Control&)> walk = [&](const Control& c) {
        if (!flag_of(c, "Visible", true)) return;
        if (c.kind() == "ShiftSelect" && flag_of(c, "Active")) selector = &c;
        if (c.kind() == "Header") header = &c;
        if (c.kind() == "Key" || c.kind() == "Footer") targets.emplace_back(&c, rect_of(view, c));
        for (const auto& child : c.children()) walk(*child);
    };
    walk(*view.root);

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
        return hit;
    }
    if (header) {
        const QRectF r = rect_of(view, *header);
        if (header_language_rect(r, view.right_to_left).contains(pixel)) return {Hit::Kind::Language, header, 0};
        if (view.error_count > 0 && header_errors_rect(r, view.right_to_left).contains(pixel))
            return {Hit::Kind::Errors, header, 0};
        if (r.contains(pixel)) return hit;
    }
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!it->second.contains(pixel)) continue;
        const Control& c = *it->first;
        if (c.kind() == "Key") return {Hit::Kind::Key, &c, 0};
        const std::vector<QRectF> places = footer_slots(it->second);
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].contains(pixel)) return {Hit::Kind::FooterKey, &c, kFooterShown[i]};
        return hit;
    }
    return hit;
}

}  // namespace qel
