// Paints the panel's control tree with QPainter at the panel's resolution and
// finds what lies under a press. The renderer reads the tree only; it never
// writes a property, so painting cannot disturb the library's write counts.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "panel/control.h"
#include "qt/hit.h"
#include "qt/panel_geometry.h"
#include "qt/picture_loader.h"
#include "shared/ports.h"

namespace qel {

// The key in the open info panel's corner and the formula rows it has painted with this
// shift's numbers instead of their captions (paint_formulas.cpp).
struct FormulaView {
    const Control* panel = nullptr;    // the open info panel; null: no key
    const Control* heading = nullptr;  // its heading row, in whose far end the key lies
    const Control* look = nullptr;     // the key whose face it takes
    bool numbers = false;              // the rows show numbers; the key offers the letters
    std::map<const Control*, std::string> rows;
};

// Everything the renderer needs besides the tree itself.
struct PanelView {
    const Control* root = nullptr;  // the host control; nothing is drawn without one
    double twips_x = 15, twips_y = 15;
    LanguageTexts* texts = nullptr;  // for language labels; their key is shown without one
    std::string language_name;       // shown in the header
    bool right_to_left = false;      // the screen is built right to left (header and selector follow)
    std::string title;               // header text when the header has no caption of its own
    // Host path of a project-relative picture name (footer pictures); unresolved names
    // are drawn as missing.
    std::function<std::string(const std::string&)> resolve;
    std::vector<ArchivedShift> archived;  // what an active selector offers
    int selector_first = 0;               // first archived shift shown (paging)
    int error_count = 0;                  // reports on the open error display (header badge)
    QSize fallback_size{1280, 1024};      // panel size in pixels when there is no host
    // The figures are the last ones the data gave (a mark stands in the header): the
    // values and bars are drawn faint.
    bool figures_dimmed = false;
    FormulaView formulas;
};

// 0x00BBGGRR as the panel stores colours.
[[nodiscard]] QColor panel_colour(int32_t bgr);

class PanelRenderer {
public:
    // Starts finding out on a worker thread which of the panel's font names the system
    // lacks (loading the font database takes milliseconds); the first font made waits for
    // it. Called once the window is shown: the font database stays locked while it is
    // read, and showing a window asks it too. Without it the first font finds out itself.
    void look_up_fonts_ahead();

    // The panel's size in pixels: the host's size (twips / twips per pixel).
    [[nodiscard]] QSize size(const PanelView& view) const;
    void paint(QPainter& painter, const PanelView& view);
    // Paints what lies inside `region` (panel pixels) and leaves the rest of the device
    // as it is; with the region from dirty_region() the device then shows what a whole
    // paint would.
    void paint(QPainter& painter, const PanelView& view, const QRegion& region);
    // Paints `region` (panel pixels) when it lies inside the one header of the last
    // paint() of the same tree and outside the box of an active selector: the header is
    // all that shows there, under the selector's veil while one is open. False, and
    // nothing painted, otherwise. For a tree not written since that paint it shows what
    // paint() would.
    bool paint_header_part(QPainter& painter, const PanelView& view, const QRegion& region);
    // What must be painted again since the last call, in panel pixels: the rectangles
    // before and after of every control written since then (is_dirty) or moved with its
    // containers; the whole panel the first time, for another host, a dirty header or
    // selector, or when the view changed (size, language, selector page, error badge).
    // Clears the controls' marks; empty when nothing changed.
    [[nodiscard]] QRegion dirty_region(const PanelView& view);
    // The topmost thing a press at `pixel` reaches; an active selector takes every press.
    [[nodiscard]] Hit hit_test(const PanelView& view, QPointF pixel);

    // Rectangle of a control in panel pixels (placement of it and its containers): as the
    // last dirty_region() noted it while nothing was written since, else placed now.
    [[nodiscard]] QRectF rect_of(const PanelView& view, const Control& control) const;
    // Rectangle of footer key `key` in panel pixels (the footer's key_slot); empty when
    // the footer does not show it.
    [[nodiscard]] QRectF footer_key_rect(const PanelView& view, const Control& footer, int key) const;
    // Rows of the archive selector that fit on the screen.
    [[nodiscard]] int selector_rows(const PanelView& view) const;
    // What an open selector lays over the panel behind it, which is not operable then.
    [[nodiscard]] static QColor selector_veil() { return QColor(0, 0, 0, 110); }
    // Where the thing a hit names is drawn (what shows pressed while it is held).
    [[nodiscard]] QRectF hit_rect(const PanelView& view, const Hit& hit) const;
    // The key of the info panel's formulas; empty while no info panel is open.
    [[nodiscard]] QRectF formula_key_rect(const PanelView& view) const;
    // The header's error badge.
    [[nodiscard]] QRectF header_errors_rect(const QRectF& header, bool rtl) const;
    // The column of the header's clock and data mark, between the title and the badge.
    [[nodiscard]] QRectF header_clock_rect(const QRectF& header, bool rtl) const;
    // The font a control's text is drawn in.
    [[nodiscard]] QFont font_of(const PanelView& view, const Control& c) const;

    // The picture at a host path as read_picture() reads it (in the format painting takes
    // as it is); a null image when it cannot be read (cached either way).
    const QImage& picture(const std::string& path);
    // Starts reading, on a worker thread, the pictures the view's tree names that are not
    // read yet (pictures, key symbols, footer key pictures of visible controls), in the
    // order they are painted: the first paint of a new tree then mostly finds them read.
    void read_pictures_ahead(const PanelView& view);
    void forget_pictures() {
        m_loader.forget();
        m_pictures.clear();
        m_scaled.clear();
    }

private:
    // Paints the control and, through the painter of its kind, its children.
    void paint_control(QPainter& p, const PanelView& view, const Control& c, QPointF origin);
    // The painters, one per kind (paint_control's table); a family per file:
    // labels and keys, boxes and shapes, the bars around the pictures.
    using Painter = void (PanelRenderer::*)(QPainter&, const PanelView&, const Control&, const QRectF&);
    void paint_plain(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    void paint_label(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    void paint_key(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    void paint_shape(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    void paint_picture_box(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    void paint_footer(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    // The host path of a footer key's picture; empty when it has none or its name cannot
    // be resolved.
    [[nodiscard]] static std::string footer_key_picture(const PanelView& view, const Control& footer, int key);
    void paint_header(QPainter& p, const PanelView& view, const Control& c, const QRectF& r);
    // The veil over the panel and the selector's box on it; returns the box.
    QRectF paint_selector(QPainter& p, const PanelView& view, const Control& c);
    void paint_symbol(QPainter& p, const QImage& image, const QRectF& area, bool greyed);
    // A key's border and face in the colours of c, sunk in when pressed; returns where its
    // symbol or caption goes.
    QRectF paint_key_face(QPainter& p, const Control& c, const QRectF& r, bool pressed);
    // A key's caption in content, smaller when it would not fit, clipped to the key r.
    void paint_key_caption(QPainter& p, QFont font, const QRectF& r, const QRectF& content, const QString& text,
                           const QColor& colour);
    void paint_formula_key(QPainter& p, const PanelView& view);
    // The formula rows whose painted text changed since the last call (a key turned on or
    // off repaints the whole panel through the shown view).
    [[nodiscard]] QRegion formula_changes(const PanelView& view);

    struct SelectorGeometry {
        QRectF box, title, list, up, down, cancel;
        double row_height = 0;
        int rows = 0;
    };
    [[nodiscard]] SelectorGeometry selector_geometry(const PanelView& view, const Control& selector) const;
    [[nodiscard]] QRectF header_language_rect(const QRectF& header, bool rtl) const;
    // Puts the substitutes of the panel's missing font names in place (once a process)
    // when this renderer's worker has found which they are; before the first font is made.
    void substitute_fonts() const;
    // While paint() paints a region: whether a rectangle lies wholly outside it.
    [[nodiscard]] bool outside_region(const QRectF& r) const {
        return m_region && !m_region->intersects(r.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    [[nodiscard]] double pt_to_px(const PanelView& view, double points) const;
    [[nodiscard]] static PanelGeometry::Scale scale_of(const PanelView& view) { return {view.twips_x, view.twips_y}; }
    // A line's advance in its font, measured once for each text and font (labels are
    // painted again and again with the same texts; the header with each clock second).
    [[nodiscard]] double text_width(const QFont& font, const QString& text);

    // The view as last handed out by dirty_region(): a change of any of these repaints all.
    struct ShownView {
        const Control* root = nullptr;
        QSize size;
        double twips_x = 0, twips_y = 0;
        const LanguageTexts* texts = nullptr;
        std::string language_name, title;
        bool right_to_left = false;
        std::vector<std::string> archived;
        int selector_first = 0, error_count = 0;
        bool figures_dimmed = false;
        const Control* formula_panel = nullptr;
        bool formula_numbers = false;
        bool operator==(const ShownView&) const = default;
    };
    [[nodiscard]] static ShownView shown_view_of(const PanelView& view, QSize size);

    // What paint() last put above the tree: the headers (and their rectangles) and the
    // boxes of the active selectors, whose veil lies over them.
    struct TopLayer {
        const Control* root = nullptr;
        std::vector<std::pair<const Control*, QRectF>> headers;
        std::vector<QRectF> selectors;
    };
    TopLayer m_top;
    QHash<QString, double> m_text_widths;  // by text_width_key()

    // Which of the panel's font names the system lacks (look_up_fonts_ahead).
    mutable std::future<std::vector<QString>> m_missing_fonts;
    PictureLoader m_loader;
    QHash<QString, QImage> m_pictures;
    // Key symbols at the size they are shown: (picture's cacheKey, width, height).
    std::map<std::tuple<qint64, int, int>, QImage> m_scaled;
    // Rectangle of every control as dirty_region() last placed it.
    PanelGeometry m_geometry;
    // The formula rows as formula_changes() last saw them.
    std::map<const Control*, std::string> m_formula_rows;
    std::optional<ShownView> m_shown_view;
    const QRegion* m_region = nullptr;  // what paint() may skip outside of, while it paints
};

// The date of an archived shift as the selector shows it for a date format:
// 1 day.month.year, 2 year/month/day, any other month-day-year.
[[nodiscard]] std::string archive_date_text(double date, int date_format);

}  // namespace qel
