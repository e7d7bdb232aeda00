// The line protocol between the panel and its chart view program (qel-chart-view), which
// runs the web engine in a process of its own: the panel's process stays small and starts
// fast, and an engine that fails takes only the chart with it.
//
// A line is fields separated by one space and ended by a newline; each field is
// percent-encoded, so an address or a title may hold any byte. Views are named by a
// number the panel gives.
//
//   panel -> view program              view program -> panel
//   make ID                            window ID NATIVE-ID   (to be embedded)
//   show ID [W H]                      finished ID LOAD OK URL TITLE
//   load ID LOAD URL                   refused ID WHAT URL
//   stop ID
//   background ID R G B
//   drop ID
//   ping N                             pong N                (a program that hangs answers none)
//
// LOAD numbers the loads of a view: a page that ends after the next load was asked for
// reports the number of its own load, and the panel drops it. show gives the size the
// view's window has in the panel, where it is known. OK is 1 or 0; URL is where
// the view ended, fully encoded. WHAT a page tried beyond its folder and was refused:
// navigation, frame, window or request.
#pragma once

#include <QByteArray>
#include <QList>

namespace qel {

[[nodiscard]] inline QByteArray link_line(const QList<QByteArray>& fields) {
    QByteArray line;
    for (const QByteArray& f : fields) {
        if (!line.isEmpty()) line += ' ';
        line += f.toPercentEncoding();
    }
    return line + '\n';
}

// The fields of one line (without its newline).
[[nodiscard]] inline QList<QByteArray> link_fields(const QByteArray& line) {
    QList<QByteArray> fields;
    for (const QByteArray& f : line.split(' ')) fields.push_back(QByteArray::fromPercentEncoding(f));
    return fields;
}

// Takes the complete lines out of what has arrived; a partial line stays for later.
template <class F>
void take_link_lines(QByteArray& arrived, F&& line) {
    for (qsizetype end; (end = arrived.indexOf('\n')) >= 0;) {
        const QByteArray one = arrived.left(end);
        arrived.remove(0, end + 1);
        line(link_fields(one));
    }
}

}  // namespace qel
