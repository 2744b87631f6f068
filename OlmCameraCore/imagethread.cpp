/*
 * Polls one camera for pictures in a thread of its own and pushes each one into the camera object.
 * A pass of the loop sleeps briefly, goes through the rate gate, makes sure a link is open,
 * requests one picture and delivers it. A dead link or a request without a picture closes the
 * client, and a later pass opens a new one. Clearing runFlag ends the loop after the pass in
 * progress, so it must be set before the thread starts.
 */
#include "OlmCameraCore/imagethread.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QList>

#include "OlmCameraCore/olmcamera.h"
#include "OlmCameraCore/tcpmanager_client.h"

std::atomic<int> ImageThread::nullimg{0};
std::atomic<int> ImageThread::reconnect{0};

namespace {

const quint16 kImagePort = 10402;
const int kPictureMs = 500;

// A failure that repeats on every pass is logged at its first time and then every 100th.
bool worthLogging(int streak)
{
    return streak == 1 || streak % 100 == 0;
}

qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Atomic because each pump reads the clock from its own thread while another may replace it.
std::atomic<qint64 (*)()> gGateClock{&systemClock};

} // namespace

void setRateGateClock(qint64 (*clock)())
{
    gGateClock.store(clock ? clock : &systemClock);
}

bool AllowPass_byfps(int fps, qint64& last)
{
    const qint64 now = gGateClock.load()();
    // The comparison is strict: at fps 20 the limit is 50 ms, so 50 ms is refused and 51 passes.
    // With fps 0 the floating-point limit is infinite.
    if (!(double(now - last) > 1000.0 / double(fps)))
        return false;
    last = now;
    return true;
}

ImageThread::ImageThread(OlmCamera* camera) : QThread(nullptr), ownerCamera(camera) {}

ImageThread::~ImageThread()
{
    runFlag = false;
    for (int i = 0; i < 1000 && isRunning(); ++i)
        QThread::msleep(1);
    imageClient.reset();
}

void ImageThread::dropClient()
{
    // Without a client nothing is reported, so a down report follows only a link that was reported
    // up.
    if (!imageClient)
        return;
    imageClient.reset();
    ownerCamera->reportLink(OLM_LINK_IMAGE, 0);
}

void ImageThread::run()
{
    OlmCamera* camera = ownerCamera;
    const QString address = camera->address();
    qint64 last = 0;
    int count = 0;
    qint64 statTime = 0;
    QList<qint64> requestMs;
    QList<qint64> readCounts;
    int failedConnects = 0;
    int emptyReplies = 0;

    while (runFlag) {
        QThread::msleep(1);
        if (!AllowPass_byfps(20, last))
            continue;

        if (imageClient) {
            auto* reactor = dynamic_cast<KVNC::TcpCliReactor*>(imageClient->getReactor().get());
            if (reactor && !reactor->hasSession()) {
                // The gate has already stored this pass's time, so the reconnect waits for the
                // next interval of more than 50 ms.
                dropClient(); // the link is gone; a new one at the next pass
                continue;
            }
        }
        if (!imageClient) {
            imageClient = std::make_shared<TcpManager_Client>();
            const bool connected = imageClient->startReactor(QHostAddress(address), kImagePort);
            camera->imageConnected = connected;
            ++reconnect;
            if (!connected) {
                // Reset directly rather than through dropClient: this link was never reported up.
                imageClient.reset();
                if (worthLogging(++failedConnects))
                    qInfo().noquote() << "image reconnect fail" << QStringLiteral("(%1 times)").arg(failedConnects);
                continue;
            }
            failedConnects = 0;
            camera->reportLink(OLM_LINK_IMAGE, 1);
        }

        // The number this picture gets if it arrives; count advances only on delivery, so a failed
        // request leaves the number for the next try.
        const int n = count + 1;
        if (n % 100 == 0) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            qint64 requestSum = 0;
            for (qint64 v : qAsConst(requestMs))
                requestSum += v;
            qint64 readSum = 0;
            for (qint64 v : qAsConst(readCounts))
                readSum += v;
            // Mean milliseconds per picture: 100 pictures in 5000 ms give a span of 50 and 20 fps.
            const double span = double(now - statTime) / 100.0;
            qInfo().noquote() << n << "(" << address << ")"
                              << "fps:" << (span > 0.0 ? 1000.0 / span : 0.0)
                              << "(avg_ms:" << QString::number(double(requestSum) / 100.0, 'f', 3)
                              << "avg_times:" << qint64(readSum / 100) << ")"
                              << "recnt:" << reconnect.load() << "nullimg:" << nullimg.load();
            requestMs.clear();
            readCounts.clear();
            statTime = now;
        }

        CTask_FormData reply;
        cv::Mat picture;
        if (imageClient->act_getPicture_sync(reply, kPictureMs) == 0 && !reply.mats.isEmpty())
            picture = reply.mats.first();
        // Pictures were size-checked against their descriptions when they were read. Every
        // picture goes to the caller as the camera sent it: the conversions that cannot take
        // its type refuse it there.
        if (picture.empty()) {
            if (worthLogging(++emptyReplies))
                qInfo().noquote() << "(" << address << ")" << "****mat empty****"
                                  << QStringLiteral("(%1 times)").arg(emptyReplies);
            ++nullimg;
            dropClient();
            continue;
        }
        emptyReplies = 0;
        requestMs << reply.tsk_info.finishact_timing - reply.tsk_info.create_timing;
        readCounts << reply.tsk_info.recv_times;
        camera->deliverImage(picture);
        count = n;
    }
    // A stop with the link still open also reports it down, while the camera object waits in
    // shutDown.
    if (imageClient)
        dropClient();
}
