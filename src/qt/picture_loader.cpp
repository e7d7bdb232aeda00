/*
 * Reads pictures from disk, on a worker thread ahead of need or at once in the caller's thread.
 * Paths queued by read_ahead() are decoded one at a time by work(), which keeps each result until
 * take() hands it out or forget() drops it. The queue, the results, the path being read and the
 * generation are shared under one mutex, but decoding runs outside it. One condition variable
 * serves both directions: new work or stop for the worker, a finished read for a waiting take().
 */
#include "qt/picture_loader.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "qt/bitmap_file.h"

namespace qel {

namespace {

// The 8-bit bitmap at path decoded straight into 8-bit indexes and its colour table;
// nullopt when it is none that qt/bitmap_file.h takes whole.
std::optional<QImage> read_indexed_bitmap(const QString& path) {
    QFile file(path);
    // peek() leaves the position at the start, so readAll() below still returns the two signature
    // bytes.
    if (!file.open(QIODevice::ReadOnly) || file.peek(2) != "BM") return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::string_view data(bytes.constData(), static_cast<size_t>(bytes.size()));
    const std::optional<IndexedBitmap> header = indexed_bitmap_header(data);
    if (!header) return std::nullopt;
    QImage image(header->width, header->height, QImage::Format_Indexed8);
    QList<QRgb> colours(header->colours);
    // The null test comes first, so nothing is decoded into an image that could not be allocated.
    // Rows are padded to four bytes, hence the stride: a width of 5 takes 8 bytes a row.
    if (image.isNull() ||
        !decode_indexed_bitmap(data, *header, image.bits(), static_cast<size_t>(image.bytesPerLine()), colours.data()))
        return std::nullopt;
    image.setColorTable(colours);
    image.setDotsPerMeterX(header->x_pixels_per_metre);
    image.setDotsPerMeterY(header->y_pixels_per_metre);
    return image;
}

}  // namespace

QImage read_picture(const QString& path) {
    if (path.isEmpty()) return {};
    if (std::optional<QImage> bitmap = read_indexed_bitmap(path)) return std::move(*bitmap);
    QImage image(path);
    // Palette pictures stay so, as the 8-bit bitmaps above; any other would be converted on every paint.
    if (image.isNull() || image.format() == QImage::Format_Indexed8) return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return std::move(image).convertToFormat(format);
}

PictureLoader::~PictureLoader() {
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // falling asleep. A read under way is finished before join() returns; paths still queued
        // are dropped.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void PictureLoader::read_ahead(const std::vector<QString>& paths) {
    {
        const std::lock_guard lock(m_mutex);
        for (const QString& path : paths)
            if (!path.isEmpty() && path != m_reading && !m_read.contains(path) &&
                std::find(m_queue.begin(), m_queue.end(), path) == m_queue.end())
                m_queue.push_back(path);
        if (m_queue.empty()) return;
        if (!m_worker.joinable()) {
            try {
                m_worker = std::thread([this] { work(); });
            } catch (const std::system_error&) {
                m_queue.clear();  // no thread to spare: each picture is read when it is painted
                return;
            }
        }
    }
    m_changed.notify_all();
}

QImage PictureLoader::take(const QString& path) {
    if (path.isEmpty()) return {};
    {
        std::unique_lock lock(m_mutex);
        // Waits only when the worker is on this very path, rather than decoding the file twice.
        m_changed.wait(lock, [&] { return m_reading != path; });
        if (auto it = m_read.find(path); it != m_read.end()) {
            QImage image = std::move(it.value());
            // Handed out once: a later take() of the same path reads the file again.
            m_read.erase(it);
            return image;
        }
        // Still to be read: it is wanted now, so it is read here, beside the worker.
        if (auto it = std::find(m_queue.begin(), m_queue.end(), path); it != m_queue.end()) m_queue.erase(it);
    }
    return read_picture(path);
}

void PictureLoader::forget() {
    const std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_read.clear();
    // Disowns the read under way: begun at generation 3, it finds 4 and its image is discarded.
    ++m_generation;
}

void PictureLoader::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        const QString path = m_queue.front();
        m_queue.pop_front();
        m_reading = path;
        const uint64_t generation = m_generation;
        lock.unlock();
        QImage image = read_picture(path);
        lock.lock();
        if (generation == m_generation) m_read.insert(path, std::move(image));
        m_reading.clear();
        m_changed.notify_all();
    }
}

}  // namespace qel
