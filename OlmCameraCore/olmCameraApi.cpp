#include "OlmCameraCore/olmCameraApi.h"

#include <QDebug>

#include <climits>
#include <cstring>

#include "NetCore/publictools_2.h"
#include "NetCore/udp_acam_client.h"
#include "NetCore/udp_acam_gvcp.h"
#include "OlmCameraCore/handlemanager.h"
#include "OlmCameraCore/olmcamera.h"

UDP_ACam_Client* ACam_Client = nullptr;

namespace {

HandleManager* table()
{
    if (!HandleManager::instance)
        HandleManager::instance = new HandleManager(nullptr);
    return HandleManager::instance;
}

OlmCamera* cameraOf(int handle)
{
    return table()->getCamera(handle);
}

// One parameter through the camera's setparams; the camera's status under its name.
int setOne(int handle, const char* name, const QVariant& value, bool readStatus = true)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    QVariantMap values;
    values.insert(QString::fromLatin1(name), value);
    const QVariantMap reply = camera->requestSetParams(values);
    return readStatus ? reply.value(QString::fromLatin1(name)).toInt() : 0;
}

} // namespace

OlmCameraSdkStatus OlmCameraSdkInit(int)
{
    qInfo("OlmCameraSdkInit sdkinit");
    // One client listens for the replies: the previous one goes before the new one binds.
    delete ACam_Client;
    ACam_Client = new UDP_ACam_Client(nullptr);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraEnumerateDevice(tOlmCameraDevInfo* list, INT& count)
{
    const INT capacity = (list && count > 0) ? count : 0;
    count = 0;
    if (!ACam_Client) {
        qInfo("OlmCameraEnumerateDevice: OlmCameraSdkInit has not run, no camera");
        return OLM_SDK_OK;
    }
    ACam_Client->findCamera();
    ACam_Client->ActForceIP();
    const QMap<QString, gvcp_discover_ack_payload> cameras = ACam_Client->cameras;
    INT found = 0;
    for (auto it = cameras.cbegin(); it != cameras.cend(); ++it) {
        const gvcp_discover_ack_payload& p = it.value();
        const QString ip = nint2string(p.deviceIp);
        qDebug().noquote() << "found camera:" << it.key() << ip << nint2string(p.netmask);
        if (found < capacity) {
            tOlmCameraDevInfo& record = list[found];
            const QByteArray text = ip.toLatin1().left(int(sizeof record.ipAddress) - 1);
            std::memset(record.ipAddress, 0, sizeof record.ipAddress);
            std::memcpy(record.ipAddress, text.constData(), size_t(text.size()));
            static_assert(sizeof record.deviceId == sizeof p.deviceId, "device id fields match");
            std::memcpy(record.deviceId, p.deviceId, sizeof record.deviceId);
        }
        ++found;
    }
    if (found > capacity)
        qInfo().noquote() << "OlmCameraEnumerateDevice:" << found << "cameras answered, the list holds" << capacity;
    count = found;
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraInit(tOlmCameraDevInfo* info, int, int, int& handle)
{
    if (!info)
        return OLM_SDK_OPEN_FAILED;
    auto* camera = new OlmCamera(info);
    if (!camera->controlConnected) {
        delete camera;
        return OLM_SDK_OPEN_FAILED;
    }
    table()->addHandle(camera, handle);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraUnInit(int handle)
{
    table()->deleteHandle(handle);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraPlay(int handle)
{
    OlmCamera* camera = cameraOf(handle);
    return camera ? camera->start() : OLM_SDK_BAD_HANDLE;
}

OlmCameraSdkStatus OlmCameraStop(int handle)
{
    OlmCamera* camera = cameraOf(handle);
    return camera ? camera->stop() : OLM_SDK_BAD_HANDLE;
}

OlmCameraSdkStatus OlmCameraGetImageBuffer(int handle, cv::Mat& image, QJsonObject& imageHead, unsigned int timeout)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    return camera->requestImage(image, imageHead, timeout > unsigned(INT_MAX) ? INT_MAX : int(timeout));
}

OlmCameraSdkStatus OlmCameraImageProcess(int, unsigned char*, unsigned char*, tOlmFrameHead*)
{
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraCommonCall(int handle, const char* command, char* reply, unsigned int value)
{
    OlmCamera* camera = cameraOf(handle);
    return camera ? camera->commonCall(command, reply, value) : OLM_SDK_BAD_HANDLE;
}

OlmCameraSdkStatus OlmCameraSetHDR(int handle, int on)
{
    OlmCamera* camera = cameraOf(handle);
    return camera ? camera->setHDR(on != 0) : OLM_SDK_BAD_HANDLE;
}

OlmCameraSdkStatus OlmCameraRegisterImageCallBack(int handle, void (*callback)(cv::Mat, void*), void* context)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    camera->setImageCallback(callback, context);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraRegisterConnectionStatusCallback(int handle,
                                                             void (*callback)(unsigned int, unsigned int, void*),
                                                             void* context)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    camera->setStatusCallback(callback, context);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraRebootProcess(int handle)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    const char* id = camera->devInfo.deviceId;
    const QString text = QString::fromLatin1(id, int(strnlen(id, sizeof camera->devInfo.deviceId)));
    if (!ACam_Client) {
        qInfo("OlmCameraRebootProcess: OlmCameraSdkInit has not run, nothing sent");
        return OLM_SDK_OK;
    }
    ACam_Client->ActRebootDaemon(text);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraGetParams(int handle, QStringList names, QVariantMap& values, bool full)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    camera->requestGetParams(names, values, full);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraSetParams(int handle, QVariantMap values)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    camera->requestSetParams(values);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraGetParam(int handle, QString name, QVariant& value, bool full)
{
    OlmCamera* camera = cameraOf(handle);
    if (!camera)
        return OLM_SDK_BAD_HANDLE;
    QVariantMap values;
    camera->requestGetParams(QStringList{name}, values, full);
    if (values.contains(name))
        value = values.take(name);
    return OLM_SDK_OK;
}

OlmCameraSdkStatus OlmCameraSetExposureTime(int handle, double value)
{
    return setOne(handle, "exposure", value);
}

OlmCameraSdkStatus OlmCameraSetIspOutFormat(int handle, unsigned int value)
{
    return setOne(handle, "ispOutFormat", value, false);
}

OlmCameraSdkStatus OlmCameraSetContrast(int handle, int value)
{
    return setOne(handle, "contrast", value);
}

OlmCameraSdkStatus OlmCameraSetAnalogGain(int handle, double value)
{
    return setOne(handle, "gain", value);
}

OlmCameraSdkStatus OlmCameraSetGamma(int handle, int value)
{
    return setOne(handle, "gamma", value);
}

OlmCameraSdkStatus OlmCameraSetSharpness(int handle, int value)
{
    return setOne(handle, "sharp", value);
}
