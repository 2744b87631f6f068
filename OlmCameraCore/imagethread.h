#ifndef IMAGETHREAD_H
#define IMAGETHREAD_H

#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <memory>

class OlmCamera;
class TcpManager_Client;

// Rate gate: true (and last = now) when more than 1000 / fps ms have passed since last
// (milliseconds since the epoch); fps 0 never passes.
bool AllowPass_byfps(int fps, qint64& last);
// The rate gate's clock, ms since the epoch; null restores the system clock.
void setRateGateClock(qint64 (*clock)());

// The picture pump of one networked camera: keeps a link to the camera's image port 10402,
// asks for a picture at most 20 times a second (waiting up to 500 ms for each), hands every
// picture to the camera's image callback, reconnects when the link breaks and logs a
// statistics line every 100 pictures. The camera object stops and joins it before it goes.
class ImageThread : public QThread
{
    Q_OBJECT
public:
    explicit ImageThread(OlmCamera* camera);
    ~ImageThread() override;

    std::atomic<bool> runFlag{false};
    OlmCamera* ownerCamera;
    std::shared_ptr<TcpManager_Client> imageClient;

    // Pictures that came back empty and connection attempts, over every pump of the process.
    static std::atomic<int> nullimg;
    static std::atomic<int> reconnect;

protected:
    void run() override;

private:
    void dropClient();
};

#endif // IMAGETHREAD_H
