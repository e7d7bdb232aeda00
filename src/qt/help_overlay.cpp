/*
 * Reads a description file into framed areas and lays a widget over the panel that shows the text
 * of the area touched. Description gives the file's sections and values, and help_areas() turns
 * them into rectangles in twips, which Overlay converts to pixels whenever it paints or tests a
 * press. A press sets the chosen index, and the repaint it asks for shows that area's text. The
 * close key's place is settled once, when the overlay is built.
 */
#include "qt/help_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "panel/language_texts.h"
#include "services/private_profile.h"

namespace qel {

namespace {

// The description as the private-profile functions read it: every section's keys.
class Description {
public:
    explicit Description(std::string file) : m_file(std::move(file)) {}
    // The sections' names in the file's order.
    [[nodiscard]] std::vector<std::string> sections() const {
        // Null for section and key asks for the list of section names.
        const std::string list = read(nullptr, nullptr, 2);  // each name ended by a zero
        std::vector<std::string> names;
        // Example: "A\0BC\0" gives starts 0 and 2, then 5, the size, ends the loop. The last name
        // needs its zero too: npos + 1 would be 0 and begin the list again.
        for (size_t at = 0; at < list.size(); at = list.find('\0', at) + 1) names.emplace_back(list.c_str() + at);
        return names;
    }
    [[nodiscard]] std::string value(const std::string& section, const char* key) const {
        return read(section.c_str(), key, 1);
    }
    // A missing key or a value that is no number counts as 0.
    [[nodiscard]] double number(const std::string& section, const char* key) const {
        return QString::fromStdString(value(section, key)).toDouble();
    }

private:
    // All of it: a buffer too small is cut `ends` bytes before its size.
    [[nodiscard]] std::string read(const char* section, const char* key, unsigned long ends) const {
        // Example: with 512 bytes a value of 510 characters is taken, while 511 may be a cut one,
        // so it is read again into 1024. A list is already in doubt at 510.
        for (std::vector<char> buffer(512);; buffer.resize(buffer.size() * 2)) {
            const unsigned long n =
                GetPrivateProfileStringA(section, key, "", buffer.data(), buffer.size(), m_file.c_str(), DriveMap{});
            if (n + ends < buffer.size()) return std::string(buffer.data(), n);
        }
    }

    std::string m_file;
};

// A child of the panel that covers it. Its handlers leave mouse and key events accepted, so
// presses do not pass on to the panel beneath.
class Overlay : public QWidget {
public:
    Overlay(QWidget& panel, std::vector<HelpArea> areas, LanguageTexts& texts, double tx, double ty,
            const HelpPlacement& placement, std::function<void()> ended)
        : QWidget(&panel),
          m_areas(std::move(areas)),
          m_texts(texts),
          m_tx(tx),
          m_ty(ty),
          m_origin(placement.origin),
          m_ended(std::move(ended)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("qel-help"));
        // Must come before the close key is placed, which is worked out from size().
        setGeometry(panel.rect());
        m_close = help_close_key(size(), placement.covers_key);
        setProperty("close-key", m_close);  // for a look from outside
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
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
        // Painted last, so the text lies over the frames; its border and letters use the black pen
        // set for the close key.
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
        // Tested first, so the close key wins over an area that lies under it.
        if (close_key().contains(at)) return end();
        // A press outside every area leaves this at -1, which takes the text away.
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
    // Only the corner is moved by the origin, not the size. Example: origin 100, 15 twips a pixel,
    // left 1500 gives 100 + 100 = 200. Both scales must not be zero.
    [[nodiscard]] QRectF pixels(const QRectF& twips) const {
        return {m_origin.x() + twips.left() / m_tx, m_origin.y() + twips.top() / m_ty, twips.width() / m_tx,
                twips.height() / m_ty};
    }
    [[nodiscard]] QRectF close_key() const { return m_close; }
    // Runs its steps once, however often it is called. The callback finds the overlay hidden but
    // still alive; close() defers the deletion, so the event handler that called this returns to a
    // living object.
    void end() {
        if (m_ending) return;
        m_ending = true;
        hide();
        if (m_ended) m_ended();
        close();  // and gone
    }

    std::vector<HelpArea> m_areas;
    // Held by reference and read at each paint with a chosen area, so it must outlive the overlay.
    LanguageTexts& m_texts;
    double m_tx, m_ty;
    QPointF m_origin;  // where the picture's corner lies on the panel widget
    std::function<void()> m_ended;
    QRectF m_close;
    bool m_ending = false;
    // Index into m_areas; -1 while no area is chosen.
    int m_chosen = -1;
};

}  // namespace

std::vector<HelpArea> help_areas(const std::string& file) {
    const Description d(file);
    const std::vector<std::string> all = d.sections();
    // The offset of a section's container, one level up only: a container's own container is not
    // added. The first match in the file's order counts, and without a match the offset is 0.
    // Example: a container at Left 600 puts a section with Left 150 at 750.
    auto origin = [&](const std::string& s) {
        QPointF at(0, 0);
        const std::string container = d.value(s, "ContainerName");
        if (container.empty()) return at;
        const std::string index = d.value(s, "ContainerIndex");
        for (const std::string& c : all)
            if (d.value(c, "Name") == container && d.value(c, "Index") == index)
                return QPointF(d.number(c, "Left"), d.number(c, "Top"));
        return at;
    };
    std::vector<HelpArea> areas;
    for (const std::string& s : all) {
        const std::string tag = d.value(s, "Tag");
        // A section without a tag can still serve as a container, as origin() searches all
        // sections.
        if (tag.empty()) continue;
        const QPointF at = origin(s);
        areas.push_back({QRectF(at.x() + d.number(s, "Left"), at.y() + d.number(s, "Top"), d.number(s, "Width"),
                                d.number(s, "Height")),
                         tag});
    }
    return areas;
}

// Tries the four corners from the top right, then the top edge and the bottom edge, each from
// right to left. Example: 1280 x 1024 gives a side of 64, so right is 1208 and bottom 952.
QRectF help_close_key(const QSizeF& panel, const std::function<bool(const QRectF&)>& covers_key) {
    const double side = std::max(32.0, panel.height() / 16.0);
    const double margin = 8, step = side / 2;
    const double right = panel.width() - side - margin, bottom = panel.height() - side - margin;
    std::vector<QPointF> places = {{right, margin}, {margin, margin}, {right, bottom}, {margin, bottom}};
    // Steps of half a key find gaps that whole steps would jump over; the first x here is 1208 -
    // 32 = 1176.
    for (const double y : {margin, bottom})
        for (double x = right - step; x > margin; x -= step) places.emplace_back(x, y);
    for (const QPointF& at : places) {
        const QRectF key(at, QSizeF(side, side));
        // Asks for 2 pixels more on each side, so the key does not touch a neighbour. With no
        // covers_key the first corner is taken.
        if (!covers_key || !covers_key(key.adjusted(-2, -2, 2, 2))) return key;
    }
    return {QPointF(right, margin), QSizeF(side, side)};  // keys everywhere: the corner after all
}

void show_help_overlay(QWidget& panel, const std::string& file, LanguageTexts& texts, double twips_x, double twips_y,
                       HelpPlacement placement, std::function<void()> ended) {
    // The panel owns the overlay as its parent, and closing deletes it, so no pointer is kept
    // here.
    auto* overlay = new Overlay(panel, help_areas(file), texts, twips_x, twips_y, placement, std::move(ended));
    overlay->show();
    overlay->raise();
    // Escape reaches the overlay only while it has the focus.
    overlay->setFocus();
}

}  // namespace qel
