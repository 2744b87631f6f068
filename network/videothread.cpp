/*
 * Moves pictures of the main window into shared memory in two stages. In the GUI thread a timer
 * asks the frame source for an image and puts it into frameCache; run, in its own thread, takes it
 * from there, fits it to the channel's size and hands it to UpdateMemory, which converts it and
 * copies it under the channel's semaphore. cacheMutex guards the cache between the two threads,
 * while m_pauseLock and m_wake serve only to end the loop's sleep early. The frame source and the
 * copy counter are shared by the whole process.
 */
#include "network/videothread.h"

#include "network/network.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <opencv2/imgproc.hpp>

#include <cstring>

#include "app/globals.h"

namespace {

std::atomic<quint64> gCopied{0};

std::function<QImage()>& frameSource()
{
    static std::function<QImage()> source;
    return source;
}

bool fourBytesBgra(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

VideoThread::VideoThread(QMap<int, VideoShareInfo> s, QObject* parent)
    : QThread(parent), shares(std::move(s)), m_link(qobject_cast<KVN_NETMN*>(parent))
{
    if (!m_link)
        m_link = KVN_NETMN::__instance;
    cacheTimer = new QTimer(this);
    connect(cacheTimer, &QTimer::timeout, this, &VideoThread::updateData_main2cache);
    cacheTimer->start(80);
    start(QThread::InheritPriority);
}

VideoThread::~VideoThread()
{
    // The owner stops the thread with idestory() first; this only makes sure.
    {
        // The flag changes under the mutex that pause holds while it tests it. Otherwise the
        // change could fall between that test and the sleep, and the wake-up would be lost until
        // the time-out.
        std::lock_guard<std::mutex> lock(m_pauseLock);
        running = false;
    }
    m_wake.notify_all();
    wait();
}

void VideoThread::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running; });
}

QImage VideoThread::windowFrame(QWidget* window)
{
    if (!window)
        return QImage();
    QImage frame = window->grab().toImage();
    QPainter painter(&frame);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->windowType() == Qt::Dialog)
            painter.drawPixmap(window->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab());
    return frame;
}

QImage VideoThread::sourceFrame()
{
    return frameSource() ? frameSource()() : QImage();
}

void VideoThread::setFrameSource(std::function<QImage()> source)
{
    frameSource() = std::move(source);
}

quint64 VideoThread::copiedFrames()
{
    return gCopied.load();
}

void VideoThread::updateData_main2cache()
{
    for (auto it = shares.cbegin(); it != shares.cend(); ++it) {
        if (it.key() != 0)
            continue; // only the main window has a source
        const QImage frame = sourceFrame();
        if (frame.isNull())
            continue;
        // Locked only after the grab, so the thread never waits for the window to be drawn.
        QMutexLocker lock(&cacheMutex);
        frameCache.insert(0, frame);
    }
}

void VideoThread::run()
{
    while (running) {
        // Milliseconds times 1000: the pass is timed in microseconds, at millisecond resolution.
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch() * 1000;
        if (!m_link || m_link->isAllowSnd() < 1 || !m_link->__NeedVideo) {
            pause(50);
            continue;
        }
        QList<int> channels;
        {
            QMutexLocker lock(&cacheMutex);
            channels = frameCache.keys();
        }
        for (int channel : qAsConst(channels)) {
            QImage frame;
            {
                QMutexLocker lock(&cacheMutex);
                // QImage shares its pixels by reference count, so this copy is cheap and stays
                // valid when the timer replaces the cached frame. Frames are not removed from the
                // cache, so without a new grab the same one is copied again.
                frame = frameCache.value(channel);
            }
            const VideoShareInfo info = shares.value(channel);
            if (frame.isNull() || info.width <= 0 || info.height <= 0)
                continue;
            // The frame must be exactly the channel's size in 4-byte pixels; a window of another
            // size is scaled to it (in this thread, not the GUI thread).
            if (frame.width() != info.width || frame.height() != info.height)
                frame = frame.scaled(info.width, info.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (!fourBytesBgra(frame.format()))
                frame = frame.convertToFormat(QImage::Format_RGB32);
            if (frame.bytesPerLine() != info.width * 4)
                frame = frame.copy(); // tightly packed rows
            // constBits avoids the deep copy that bits() would make of a shared image; the cast is
            // tolerable because UpdateMemory only reads the pixels.
            if (!UpdateMemory(channel, const_cast<uchar*>(frame.constBits())))
                continue;
            // fetch_add returns the count before this copy, so the line is logged at copy 1, 1001,
            // 2001 and so on.
            if (gCopied.fetch_add(1) % 1000 == 0)
                qInfo().noquote() << "kvnbug:" << "video UpdateMemory still running";
        }
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() * 1000 - t0;
        // Sleeps for the rest of the 80 ms: a pass of 30 ms gives 30000 and a pause of 50 ms. A
        // pass of 80 ms or more is followed by the next one at once.
        if (elapsed <= 79999)
            pause(int((80000 - elapsed) / 1000));
    }
}

bool VideoThread::UpdateMemory(int channel, void* bits)
{
    if (!bits || !shares.contains(channel))
        return false;
    const VideoShareInfo info = shares.value(channel);
    if (info.shmid == -1 || info.semid == -1 || !info.shmaddr || !info.semaphore)
        return false;
    // I420 stores its two colour planes at half width and half height, so both sides must be even.
    // A 640 x 480 frame needs 460800 bytes.
    if (info.width <= 0 || info.height <= 0 || info.width % 2 || info.height % 2 ||
        info.size != info.width * info.height * 3 / 2)
        return false;
    // The Mat only wraps the caller's pixels, with rows of exactly width * 4 bytes, so bits must
    // stay valid during the call.
    const cv::Mat bgra(info.height, info.width, CV_8UC4, bits);
    // Converted before the lock is taken, so readers are kept out only for the memcpy.
    cv::cvtColor(bgra, m_i420, cv::COLOR_BGRA2YUV_I420);
    if (!m_i420.isContinuous() || size_t(m_i420.total() * m_i420.elemSize()) != size_t(info.size))
        return false;
    if (!info.semaphore->P_sem()) {
        static std::atomic<qint64> lastLog{0};
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        qint64 last = lastLog.load();
        // At most one message in 10 seconds for the whole process: of several threads that get
        // here together, only the one whose exchange succeeds logs.
        if (now - last > 10000 && lastLog.compare_exchange_strong(last, now))
            qInfo().noquote() << "kvnbug:" << "video share busy: frame skipped (a reader holds the lock)";
        return false;
    }
    std::memcpy(info.shmaddr, m_i420.data, size_t(info.size));
    info.semaphore->V_sem();
    return true;
}

void VideoThread::idestory()
{
    // A QTimer has to be stopped from the thread it lives in, so this is called from the thread
    // that created the object.
    cacheTimer->stop();
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        running = false;
    }
    m_wake.notify_all();
    wait();
    qInfo().noquote() << "kvnbug:" << "VideoThread::idestory finish";
}
