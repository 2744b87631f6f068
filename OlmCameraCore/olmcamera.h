#ifndef OLMCAMERA_H
#define OLMCAMERA_H

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

#include <opencv2/core.hpp>

#include "OlmCameraCore/cameraimage.h"
#include "OlmCameraCore/cameraparam.h"
#include "OlmCameraCore/olmCameraApi.h"
#include "OlmCameraCore/tcpmanager_client.h"

class ImageThread;

// One networked camera of the SDK: opens the control link to the camera's port 10401 when it
// is made (and loads the camera's parameter table), sends parameter and command requests over
// it, pulls single pictures over a picture link to port 10402, and runs the picture pump
// (ImageThread) between start and stop. Used from one thread, the SDK caller's; the pump calls
// the image callback in its own thread.
class OlmCamera : public QObject, public CameraParam, public CameraImage
{
    Q_OBJECT
public:
    explicit OlmCamera(tOlmCameraDevInfo* info);
    // Stops the pump and waits for it before anything of the camera goes.
    ~OlmCamera() override;

    // Command {"play": 1} and the pump runs (not after shutDown); the reply's "play" status (0
    // when absent).
    int start();
    // -2 while the pump has no image link; otherwise the pump ends after its current pass and
    // the command {"play": 0} goes out; the reply's "play" status.
    int stop();
    // -2 without control link; otherwise {"aiqWorkingMode": on} and the reply's status.
    int setHDR(bool on);
    // One command name with the value; nothing is sent without control link or name. 0.
    int commonCall(const char* name, char* reply, unsigned int value);
    // Fetches the camera's table, then copies the named entries (whole, or their values);
    // without a reply from the camera values stays as it was.
    void requestGetParams(QStringList names, QVariantMap& values, bool full);
    // The camera's statuses by parameter name; empty without control link or reply.
    QVariantMap requestSetParams(QVariantMap values);

    // The caller's callbacks; a new registration waits until a call of the old one has ended.
    void setImageCallback(OlmImageCallback callback, void* context);
    void setStatusCallback(OlmStatusCallback callback, void* context);
    // Hands a picture to the image callback (in the calling thread); false without callback.
    bool deliverImage(const cv::Mat& image);
    // Tells the status callback that a link came up or went down.
    void reportLink(unsigned int link, unsigned int state);
    // Ends the pump and waits for it; no start runs it again. For a camera on its way out
    // while a call may still be inside it: neither callback is called afterwards.
    void shutDown();

    // The camera's address text (at most 31 characters of the record's field).
    QString address() const { return addressText; }

public slots:
    // One picture over the picture link (connected to port 10402 when needed): 0 with image and
    // imageHead set, -1 when the link cannot be made, -12 when no picture came within timeout
    // ms (outputs untouched).
    int requestImage(cv::Mat& image, QJsonObject& imageHead, int timeout);
    void recvImage(cv::Mat image);

public:
    OlmImageCallback imageCallback = nullptr;
    void* imageCallbackContext = nullptr;
    OlmStatusCallback statusCallback = nullptr;
    void* statusCallbackContext = nullptr;
    TcpManager_Client controlClient;
    TcpManager_Client pictureClient;
    ImageThread* imageThread = nullptr;
    bool controlConnected = false;
    std::atomic<bool> imageConnected{false};
    tOlmCameraDevInfo devInfo;

private:
    QString addressText;
    bool shutDownDone = false;
    QRecursiveMutex callbackLock; // the callbacks and their contexts
};

#endif // OLMCAMERA_H
