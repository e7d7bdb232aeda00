#include "qt/report_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include "host/main_picture.h"
#include "panel/language_texts.h"
#include "qt/paint_support.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"
#include "runtime/report.h"
#include "runtime/shift_view.h"
#include "shiftdata/picture.h"

namespace qel {

namespace {

using paint::qstr;

// The page is laid out in points; the writer's finer resolution keeps text placed exactly.
constexpr int kResolution = 1200;
constexpr double kPageWidth = 595.28, kPageHeight = 841.89, kMargin = 34;
constexpr double kLine = 11.5;  // a table row

// Draws text into cells across a line that runs right to left when the panel does.
class Lines {
public:
    Lines(QPainter& p, double left, double width, bool rtl) : m_p(p), m_left(left), m_width(width), m_rtl(rtl) {}
    // A cell from x (from the line's start) of width w; figures are aligned to its end.
    void cell(double x, double y, double w, const std::string& text, bool end_aligned = false, double h = kLine) const {
        const double left = m_rtl ? m_left + m_width - x - w : m_left + x;
        // The end of a line is its left on a right-to-left page.
        const Qt::Alignment align =
            Qt::AlignVCenter | Qt::AlignAbsolute | ((end_aligned != m_rtl) ? Qt::AlignRight : Qt::AlignLeft);
        const QString shown = QFontMetricsF(m_p.font()).elidedText(qstr(text), Qt::ElideRight, w);
        QTextOption option(align);
        option.setWrapMode(QTextOption::NoWrap);
        // Figures and times read left to right on any page.
        option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        m_p.drawText(QRectF(left, y, w, h), shown, option);
    }
    // Cells one after the other from the line's start, each as wide as its text.
    void cells(double y, const std::vector<std::string>& texts, double gap) const {
        double x = 0;
        for (const std::string& text : texts) {
            const double w = QFontMetricsF(m_p.font()).horizontalAdvance(qstr(text)) + 1;
            cell(x, y, w, text);
            x += w + gap;
        }
    }
    void rule(double x, double y, double w) const {
        const double left = m_rtl ? m_left + m_width - x - w : m_left + x;
        m_p.drawLine(QPointF(left, y), QPointF(left + w, y));
    }

private:
    QPainter& m_p;
    double m_left, m_width;
    bool m_rtl;
};

QFont font(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The picture as the panel draws it, without the footer's keys, scaled to width; returns
// its height on the page.
double paint_picture(QPainter& p, PanelRuntime& panel, QPointF at, double width) {
    PanelRenderer renderer;
    PanelView view = panel_view(panel);
    // A report shows the shift's figures, not how fresh they were when it was made.
    view.figures_dimmed = false;
    view.error_count = 0;
    view.archived.clear();
    const QSize size = renderer.size(view);
    double shown = size.height();
    Footer* footer = panel.host() ? find_first<Footer>(panel.host()->chosen()) : nullptr;
    if (footer) shown = std::min(shown, renderer.rect_of(view, *footer).top());
    const double scale = width / size.width();
    p.save();
    p.setLayoutDirection(Qt::LeftToRight);  // as a window paints it
    p.translate(at);
    p.scale(scale, scale);
    p.setClipRect(QRectF(0, 0, size.width(), shown));
    // The footer is left out, not only clipped: its keys' texts would stay in the page's
    // text. The view's panel is the report's own, and gets it back.
    const Value footer_visible = footer ? footer->get("Visible") : Value();
    if (footer) footer->set("Visible", false);
    renderer.paint(p, view);
    if (footer) footer->set("Visible", footer_visible);
    p.restore();
    p.setPen(QPen(Qt::darkGray, 0.5));
    p.drawRect(QRectF(at, QSizeF(width, shown * scale)));
    return shown * scale;
}

}  // namespace

bool report_pdf(ShiftView& view, const ShiftReport& r, std::string& bytes, std::string* why) {
    if (!QGuiApplication::instance()) {
        if (why) *why = "no Qt application to paint with";
        return false;
    }
    PanelRuntime& panel = view.runtime();
    LanguageTexts* texts = &panel.texts();
    const bool rtl = panel.right_to_left();
    const auto words = [&](const char* key, const char* fallback) { return text_or(texts, key, fallback); };
    const auto filled = [](std::string text, std::initializer_list<std::string> values) {
        int n = 1;
        for (const std::string& v : values) {
            const std::string mark = "%" + std::to_string(n++);
            if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), v);
        }
        return text;
    };

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(kResolution);
        writer.setCreator(QStringLiteral("qel-panel"));
        writer.setTitle(qstr(words("Panel.ReportTitle", "Shift report") + " " + r.machine + " " + r.date));
        QPainter p;
        if (!p.begin(&writer)) {
            if (why) *why = "cannot paint the PDF";
            return false;
        }
        p.scale(kResolution / 72.0, kResolution / 72.0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const double left = kMargin, width = kPageWidth - 2 * kMargin;
        const Lines line(p, left, width, rtl);
        double y = kMargin;

        // Heading: the machine, then shift, date and times.
        p.setFont(font(17, true));
        line.cell(0, y, width, words("Panel.ReportTitle", "Shift report") + " – " + r.machine, false, 22);
        y += 24;
        p.setFont(font(10));
        line.cells(y,
                   {filled(words("Panel.ReportMachine", "Machine %1 (%2)"),
                           {std::to_string(r.machine_number), r.machine_topic}),
                    filled(words("Panel.ReportShift", "Shift %1"), {std::to_string(r.shift)}), r.date,
                    r.start + " – " + r.finish},
                   12);
        y += kLine + 8;

        y += paint_picture(p, panel, QPointF(left, y), width) + 12;

        // The figures, by group, beside the alarms and the rejects.
        const double table = width * 0.6, gap = 16, side = width - table - gap;
        const double start = y;
        p.setPen(Qt::black);
        p.setFont(font(10, true));
        line.cell(0, y, table, r.figures_title);
        y += kLine + 2;
        p.setFont(font(8, true));
        p.setPen(Qt::darkGray);
        line.cell(table - 156, y, 62, words("Panel.ReportValue", "Value"), true);
        line.cell(table - 88, y, 50, words("Panel.ReportUnit", "Unit"));
        line.cell(table - 36, y, 36, "%", true);
        y += kLine;
        size_t group = 0;
        for (const ReportFigure& f : r.figures) {
            if (group < r.groups.size() && f.row > r.groups[group].first) {
                p.setPen(Qt::black);
                p.setFont(font(9, true));
                y += 2;
                line.cell(0, y, table, r.groups[group].second);
                y += kLine;
                p.setPen(QPen(Qt::lightGray, 0.5));
                line.rule(0, y, table);
                ++group;
            }
            p.setPen(Qt::black);
            p.setFont(font(9, true));
            line.cell(0, y, 14, f.letter);
            p.setFont(font(9));
            line.cell(16, y, table - 176, f.text);
            const bool percent_figure = f.unit == "%";
            line.cell(table - 156, y, 62, percent_figure ? f.value + " %" : f.value, true);
            if (!percent_figure) {
                line.cell(table - 88, y, 50, f.unit);
                line.cell(table - 36, y, 36, f.percent, true);
            }
            y += kLine;
        }

        // Alarms (text, time, count) and rejects (text, count) as their windows list them.
        const auto list = [&](double top, const std::string& title, const std::vector<ReportEntry>& rows) {
            p.setPen(Qt::black);
            p.setFont(font(10, true));
            line.cell(table + gap, top, side, title);
            top += kLine + 2;
            p.setPen(QPen(Qt::lightGray, 0.5));
            line.rule(table + gap, top, side);
            p.setPen(Qt::black);
            p.setFont(font(9));
            if (rows.empty()) {
                line.cell(table + gap, top, side, "–");
                top += kLine;
            }
            for (const ReportEntry& e : rows) {
                line.cell(table + gap, top, 16, e.number, true);
                line.cell(table + gap + 20, top, side - 92, e.text);
                if (!e.time.empty()) line.cell(table + gap + side - 70, top, 42, e.time, true);
                line.cell(table + gap + side - 26, top, 26, e.count, true);
                top += kLine;
            }
            return top;
        };
        const double after_alarms = list(start, r.alarms_title, r.alarms);
        list(after_alarms + 10, r.rejects_title, r.rejects);

        p.setPen(Qt::gray);
        p.setFont(font(7));
        line.cell(0, kPageHeight - kMargin + 6, width, r.topic);
        if (!p.end()) {
            if (why) *why = "cannot paint the PDF";
            return false;
        }
    }
    bytes.assign(out.constData(), static_cast<size_t>(out.size()));
    return true;
}

}  // namespace qel
