/*
 * Turns a help description into framed areas and runs them as a modal layer on the panel. The
 * description is split into sections, tagged sections become rectangles in twips, and the overlay
 * widget converts these to pixels whenever it paints or tests a touch. A press only changes the
 * chosen index and asks for a repaint, which looks up the help text. The caller is held in the
 * overlay's event loop until the close key or Escape quits it.
 */
#include "qt/help_overlay.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "panel/language_texts.h"

namespace qel {

namespace {

// The pairs of one section, without its bracketed name. A missing key reads as an empty string,
// and as 0 where a number is wanted, so a section without "Left=" lies at 0.
struct Section {
    std::map<std::string, std::string> entries;
    [[nodiscard]] std::string value(const std::string& key) const {
        auto it = entries.find(key);
        return it == entries.end() ? std::string() : it->second;
    }
    [[nodiscard]] double number(const std::string& key) const { return QString::fromStdString(value(key)).toDouble(); }
};

std::vector<Section> sections(const std::string& description) {
    std::vector<Section> out;
    std::istringstream in(description);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The bracketed name is dropped; a header only starts a new section. Pairs before the
        // first header are ignored.
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            out.emplace_back();
        } else if (size_t eq = line.find('='); eq != std::string::npos && !out.empty()) {
            // Split at the first equals sign, so a value may hold more. emplace keeps the first
            // value when a key comes twice.
            out.back().entries.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return out;
}

class Overlay : public QWidget {
public:
    Overlay(QWidget& panel, std::vector<HelpArea> areas, LanguageTexts& texts, double tx, double ty, QPointF origin)
        : QWidget(&panel), m_areas(std::move(areas)), m_texts(texts), m_tx(tx), m_ty(ty), m_origin(origin) {
        setGeometry(panel.rect());
        setFocusPolicy(Qt::StrongFocus);
        // What a native child window shows (the chart's view, another program's window) is
        // not in the panel's pixels beneath the overlay, which covers it: taken from the
        // screen, it shows dimmed with the rest.
        for (QWidget* child : panel.findChildren<QWidget*>())
            if (child->internalWinId() && child->isVisible() && child->screen())
                m_beneath.emplace_back(child->mapTo(&panel, QPoint()),
                                       child->screen()->grabWindow(child->internalWinId()));
    }
    QEventLoop loop;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The pictures go first so that the veil dims them like the panel's own pixels; frames and
        // text come after it and stay bright.
        for (const auto& [where, shown] : m_beneath) p.drawPixmap(where, shown);
        p.fillRect(rect(), QColor(0, 0, 0, 60));
        p.setPen(QPen(QColor(255, 210, 0), 2));
        for (size_t i = 0; i < m_areas.size(); ++i) {
            const QRectF r = pixels(m_areas[i].rect);
            if (static_cast<int>(i) == m_chosen) p.fillRect(r, QColor(255, 210, 0, 70));
            p.drawRect(r);
        }
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(12, height() / 48));
        font.setBold(true);
        p.setFont(font);
        const QRectF key = close_key();
        p.fillRect(key, QColor(0xC0, 0xC0, 0xC0));
        p.setPen(Qt::black);
        p.drawRect(key);
        p.drawText(key, Qt::AlignCenter, QStringLiteral("X"));
        if (m_chosen >= 0) {
            const QString text = QString::fromStdString(m_texts.Text(m_areas[static_cast<size_t>(m_chosen)].tag));
            const QRectF box(width() * 0.1, height() * 0.05, width() * 0.8, height() * 0.2);
            p.fillRect(box, QColor(255, 255, 225));
            p.drawRect(box);
            font.setBold(false);
            p.setFont(font);
            p.drawText(box.adjusted(8, 8, -8, -8), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPointF at = event->position();
        // Tested before the areas, so the key ends the help even where an area lies under it. A
        // press outside the areas leaves -1, which takes the text away.
        if (close_key().contains(at)) return end();
        m_chosen = -1;
        // The innermost area under the touch: the last one described that holds it.
        for (size_t i = 0; i < m_areas.size(); ++i)
            if (pixels(m_areas[i].rect).contains(at)) m_chosen = static_cast<int>(i);
        update();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) end();
    }

private:
    // With 15 twips per pixel and the picture at x 100, an area 1500 twips from the left starts at
    // pixel 200. Neither scale may be 0.
    [[nodiscard]] QRectF pixels(const QRectF& twips) const {
        return {m_origin.x() + twips.left() / m_tx, m_origin.y() + twips.top() / m_ty, twips.width() / m_tx,
                twips.height() / m_ty};
    }
    [[nodiscard]] QRectF close_key() const {
        const double side = std::max(32.0, height() / 16.0);
        return {width() - side - 8, 8, side, side};
    }
    void end() {
        hide();
        loop.quit();
    }

    std::vector<HelpArea> m_areas;
    std::vector<std::pair<QPoint, QPixmap>> m_beneath;  // native child windows as they were shown
    LanguageTexts& m_texts;
    double m_tx, m_ty;
    QPointF m_origin;  // where the picture's corner lies on the panel widget
    int m_chosen = -1;
};

}  // namespace

std::vector<HelpArea> help_areas(const std::string& description) {
    const std::vector<Section> all = sections(description);
    // Name and index are compared as text and the first match counts: a child at Left=200 in a
    // container at Left=1000 starts at 1200. Without a match the child's own position stands.
    auto origin = [&](const Section& s) {
        QPointF at(0, 0);
        const std::string container = s.value("ContainerName");
        if (container.empty()) return at;
        for (const Section& c : all)
            if (c.value("Name") == container && c.value("Index") == s.value("ContainerIndex"))
                return QPointF(c.number("Left"), c.number("Top"));
        return at;
    };
    std::vector<HelpArea> areas;
    for (const Section& s : all) {
        const std::string tag = s.value("Tag");
        if (tag.empty()) continue;
        const QPointF at = origin(s);
        areas.push_back(
            {QRectF(at.x() + s.number("Left"), at.y() + s.number("Top"), s.number("Width"), s.number("Height")), tag});
    }
    return areas;
}

void run_help_overlay(QWidget& panel, const std::string& description, LanguageTexts& texts, double twips_x,
                      double twips_y, QPointF origin) {
    // The overlay is a child of panel but lives on this stack, so panel and texts must outlast the
    // call. exec() returns once end() has quit the loop.
    Overlay overlay(panel, help_areas(description), texts, twips_x, twips_y, origin);
    overlay.show();
    overlay.raise();
    overlay.setFocus();
    overlay.loop.exec();
}

}  // namespace qel
