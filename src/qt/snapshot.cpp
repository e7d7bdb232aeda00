/*
 * Renders the panel into an image, encodes it as PNG in memory and writes those bytes to the
 * requested path; a missing Qt application, a failed encoding or a failed write gives false.
 */
#include "qt/snapshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"
#include "services/host_files.h"
#include "services/project.h"

namespace qel {

bool write_snapshot(PanelRuntime& runtime, const std::string& png, std::string* error) {
    if (!QGuiApplication::instance()) {
        if (error) *error = "no Qt application to paint with";
        return false;
    }
    const QImage image = render_panel(runtime);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    std::string why;
    // A failed encoding stops at the first test, so nothing is written; why is then empty and the
    // message ends with the path.
    if (!image.save(&buffer, "PNG") ||
        !write_requested_file(png, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                              project_drives(runtime.config()), &why)) {
        if (error) *error = "cannot write " + png + (why.empty() ? "" : ": " + why);
        return false;
    }
    return true;
}

}  // namespace qel
