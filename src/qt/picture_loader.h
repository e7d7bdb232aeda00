// Reading the panel's pictures: into the format painting takes as it is, and
// ahead of their first paint on a worker thread, so that the first frame finds most of
// them read (a 1280 x 1024 background takes milliseconds to read and convert).
#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qel {

// The picture at a host path as the renderer paints it; a null image when it cannot be
// read. 8-bit bitmap files (the backgrounds) are decoded straight into 8-bit indexes and
// their colour table (qt/bitmap_file.h), kept so as a quarter of their 32-bit pixels;
// every other file, and one that reader refuses, is read by QImage, and unless it is of
// 8-bit palette colours too converted to RGB32, or premultiplied ARGB32 when it has
// transparency. Any thread.
[[nodiscard]] QImage read_picture(const QString& path);

// Reads pictures on a worker thread of its own, which it ends when it is destroyed.
class PictureLoader {
public:
    PictureLoader() = default;
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Has the worker read these pictures, in this order, after those it still has to read;
    // a path it has read, is reading or is to read already is not read twice.
    void read_ahead(const std::vector<QString>& paths);
    // The picture at path as read_picture() reads it: the worker's when it has read it
    // (waiting while it reads it), else read here, on the calling thread. The worker keeps
    // no copy of what it hands out.
    [[nodiscard]] QImage take(const QString& path);
    // Drops what the worker has read and has still to read (a file may have changed since).
    void forget();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_queue;    // still to read, in order
    QString m_reading;              // being read now ("" when none)
    QHash<QString, QImage> m_read;  // read, not taken yet
    uint64_t m_generation = 0;      // forget() counts up: what was read before is dropped
    bool m_stop = false;
    std::thread m_worker;  // started by the first read_ahead()
};

}  // namespace qel
