#ifndef VIDEOTHREAD_H
#define VIDEOTHREAD_H

#include <QImage>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <opencv2/core.hpp>

#include "network/videoshareinfo.h"

class QTimer;
class QWidget;
class KVN_NETMN;

// Keeps the screen video share fresh: every 80 ms the GUI thread grabs the main window into a
// frame cache (cheap: one grab, no conversion); the thread converts the cached frame to I420 and
// copies it into the shared segment under the semaphore, at most every 80 ms, while the relay
// wants video and reporting is allowed.
class VideoThread : public QThread
{
    Q_OBJECT
public:
    // Starts the thread and the 80 ms grab timer (in the creating thread) at once. The link is
    // taken from `parent` (or the process's link when the parent is none).
    VideoThread(QMap<int, VideoShareInfo> shares, QObject* parent);
    ~VideoThread() override;

    // Stops the grab timer and the thread and waits for it: a thread between two passes ends at
    // once, one in a pass when the pass is done.
    void idestory();
    // Converts one width x height frame of 4-byte BGRA pixels to I420 and copies it into the
    // channel under its semaphore. False when nothing was copied.
    bool UpdateMemory(int channel, void* bits);

    // Where channel 0's frames come from (the main window hands in windowFrame of itself when it
    // is built); without a source channel 0 gets no frames.
    static void setFrameSource(std::function<QImage()> source);
    // Channel 0's next frame from the source; null without one.
    static QImage sourceFrame();
    // window as the screen shows it: the window, and over it the dialog windows that show (the
    // message, question and login boxes are windows of their own). Null without a window.
    static QImage windowFrame(QWidget* window);
    // Frames copied into shared memory since the program started.
    static quint64 copiedFrames();

public slots:
    void updateData_main2cache();

protected:
    void run() override;

private:
    // Thread: sleeps ms, or less when idestory asks the thread to end.
    void pause(int ms);

    std::atomic<bool> running{true};
    std::mutex m_pauseLock;
    std::condition_variable m_wake;
    QTimer* cacheTimer = nullptr;
    QMap<int, VideoShareInfo> shares;
    QMap<int, QImage> frameCache;
    QMutex cacheMutex;
    KVN_NETMN* m_link = nullptr;
    cv::Mat m_i420; // conversion buffer, reused from pass to pass
};

#endif // VIDEOTHREAD_H
