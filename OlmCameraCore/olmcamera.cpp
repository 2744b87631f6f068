#include "OlmCameraCore/olmcamera.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutexLocker>

#include <cstring>

#include "OlmCameraCore/imagethread.h"

namespace {

const quint16 kControlPort = 10401;
const quint16 kImagePort = 10402;

} // namespace

OlmCamera::OlmCamera(tOlmCameraDevInfo* info) : QObject(nullptr)
{
    std::memset(&devInfo, 0, sizeof devInfo);
    if (info)
        std::memcpy(&devInfo, info, sizeof devInfo);
    // The field need not end in a zero byte: at most its 32 bytes are read.
    addressText = QString::fromLatin1(devInfo.ipAddress, int(strnlen(devInfo.ipAddress, sizeof devInfo.ipAddress)));
    qInfo().noquote() << "OlmCamera startReactor: " << addressText;
    controlConnected = controlClient.startReactor(QHostAddress(addressText), kControlPort);
    if (controlConnected)
        controlClient.act_getparams(params);
    else
        qDebug("connect fail");
    imageThread = new ImageThread(this);
}

OlmCamera::~OlmCamera()
{
    // The pump reads the camera's fields until its loop ends: it ends before they go.
    shutDown();
    delete imageThread;
    imageThread = nullptr;
}

void OlmCamera::shutDown()
{
    shutDownDone = true;
    imageThread->runFlag = false;
    imageThread->wait();
}

int OlmCamera::start()
{
    QVariantMap command;
    command.insert(QStringLiteral("play"), 1);
    const int status = controlClient.act_Command(command).value(QStringLiteral("play")).toInt();
    // The camera may have been shut down while the command waited for its reply.
    if (shutDownDone)
        return status;
    // A pump told to stop may still be finishing its last pass: it ends first, so that the
    // start is not lost on a thread that is about to return.
    if (!imageThread->runFlag && imageThread->isRunning())
        imageThread->wait();
    imageThread->runFlag = true;
    if (!imageThread->isRunning())
        imageThread->start(QThread::InheritPriority);
    return status;
}

int OlmCamera::stop()
{
    if (!imageConnected)
        return -2;
    imageThread->runFlag = false;
    QVariantMap command;
    command.insert(QStringLiteral("play"), 0);
    return controlClient.act_Command(command).value(QStringLiteral("play")).toInt();
}

int OlmCamera::setHDR(bool on)
{
    if (!controlConnected)
        return -2;
    QVariantMap command;
    command.insert(QStringLiteral("aiqWorkingMode"), on);
    return controlClient.act_Command(command).value(QStringLiteral("aiqWorkingMode")).toInt();
}

int OlmCamera::commonCall(const char* name, char*, unsigned int value)
{
    if (!controlConnected || !name)
        return 0;
    QVariantMap command;
    command.insert(QString::fromUtf8(name), value);
    controlClient.act_Command(command);
    return 0;
}

void OlmCamera::requestGetParams(QStringList names, QVariantMap& values, bool full)
{
    if (!controlConnected)
        return;
    // Without a reply the camera's values are unknown: the caller's map stays as it was rather
    // than taking the values of an earlier reply as the camera's current ones.
    if (controlClient.act_getparams(params) != TcpManager_Client::Done)
        return;
    checkParams(names, values, full);
}

QVariantMap OlmCamera::requestSetParams(QVariantMap values)
{
    if (!controlConnected)
        return QVariantMap();
    return controlClient.act_setparams(values);
}

int OlmCamera::requestImage(cv::Mat& image, QJsonObject& imageHead, int timeout)
{
    if (!pictureClient.linked() && !pictureClient.startReactor(QHostAddress(addressText), kImagePort))
        return -1;
    cv::Mat picture;
    QJsonObject head;
    const int r = pictureClient.act_getPicture(picture, head, timeout);
    if (r != 0)
        return r;
    if (picture.empty())
        return TcpManager_Client::NoReply; // a reply without a picture delivers nothing
    image = picture;
    imageHead = head;
    return 0;
}

void OlmCamera::recvImage(cv::Mat image)
{
    deliverImage(image);
}

void OlmCamera::setImageCallback(OlmImageCallback callback, void* context)
{
    QMutexLocker lock(&callbackLock);
    imageCallback = callback;
    imageCallbackContext = context;
}

void OlmCamera::setStatusCallback(OlmStatusCallback callback, void* context)
{
    QMutexLocker lock(&callbackLock);
    statusCallback = callback;
    statusCallbackContext = context;
}

bool OlmCamera::deliverImage(const cv::Mat& image)
{
    // Held during the call: once a registration returns, the old callback is neither running
    // nor called again, so its context may go.
    QMutexLocker lock(&callbackLock);
    if (!imageCallback)
        return false;
    imageCallback(image, imageCallbackContext);
    return true;
}

void OlmCamera::reportLink(unsigned int link, unsigned int state)
{
    QMutexLocker lock(&callbackLock);
    if (statusCallback)
        statusCallback(link, state, statusCallbackContext);
}
