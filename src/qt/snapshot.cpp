/*
 * Renders the panel to an image and encodes it as PNG, checking for a Qt application before any
 * painting; error may be null, and then only the result tells of failure.
 */
#include "qt/snapshot.h"

#include <QGuiApplication>
#include <QImage>

#include "qt/runtime_view.h"

namespace qel {

bool write_snapshot(PanelRuntime& runtime, const std::string& png, std::string* error) {
    if (!QGuiApplication::instance()) {
        if (error) *error = "no Qt application to paint with";
        return false;
    }
    const QImage image = render_panel(runtime);
    if (!image.save(QString::fromStdString(png), "PNG")) {
        if (error) *error = "cannot write " + png;
        return false;
    }
    return true;
}

}  // namespace qel
