#ifndef OLMCAMERAAPI_H
#define OLMCAMERAAPI_H

// The networked-camera SDK: free functions over integer handles. A program initialises the SDK,
// enumerates the cameras on its local networks (discovery on UDP, cameras outside the subnet
// they answered through are moved into it), opens a camera from its device record, reads and
// sets its parameters, sends it commands, starts and stops its picture stream into a callback
// and fetches single pictures. Control runs over the camera's TCP port 10401, pictures over
// 10402.
//
// Call the functions from one thread. They wait in nested event loops of that thread
// (discovery pauses, control requests), where the thread's timers may call the SDK again: a
// camera closed, or a discovery client replaced, while a call is inside it goes once that call
// has returned (a closed camera's picture stream stops at once). Image callbacks run in each
// camera's picture thread. The callbacks must not call the SDK for their own camera.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

class UDP_ACam_Client;

typedef int32_t INT;

// Result of every SDK function.
typedef int OlmCameraSdkStatus;
enum : int {
    OLM_SDK_OK = 0,
    OLM_SDK_IMAGE_LINK_DOWN = -1, // OlmCameraGetImageBuffer: no link to the image port
    OLM_SDK_LINK_DOWN = -2,       // OlmCameraStop: no image link; OlmCameraSetHDR: no control link
    OLM_SDK_OPEN_FAILED = -5,     // OlmCameraInit: the control link did not open
    OLM_SDK_BAD_HANDLE = -6,      // the handle names no open camera
    OLM_SDK_NO_PICTURE = -12,     // OlmCameraGetImageBuffer: no picture within the time
};

// A camera's device record (292 bytes). The SDK writes and reads only deviceId and ipAddress.
struct tOlmCameraDevInfo {
    unsigned char callerData[224]; // the caller's
    char deviceId[32];             // identification text of the discovery reply, copied whole
    char ipAddress[32];            // dotted IPv4 address, zero bytes after it
    unsigned char callerTail[4];   // the caller's
};
static_assert(sizeof(tOlmCameraDevInfo) == 292, "the device record is 292 bytes");
static_assert(offsetof(tOlmCameraDevInfo, deviceId) == 224, "the device id starts at byte 224");
static_assert(offsetof(tOlmCameraDevInfo, ipAddress) == 256, "the address starts at byte 256");

// Description of a raw frame for OlmCameraImageProcess (which does nothing yet).
struct tOlmFrameHead {
    uint32_t width;
    uint32_t height;
    uint32_t mediaType; // CameraImage::MediaType
    uint32_t bytes;
};

// Capabilities of a camera; the cameras report none yet.
struct tOlmCameraCapbility {
    uint32_t reserved[8];
};

// What the image callback gets: the picture (its pixels are valid during the call; copy them
// to keep them) and the context given at registration.
typedef void (*OlmImageCallback)(cv::Mat, void*);
// Connection status: (link, state, context); link OLM_LINK_IMAGE, state 1 up, 0 down.
typedef void (*OlmStatusCallback)(unsigned int, unsigned int, void*);
enum : unsigned int { OLM_LINK_CONTROL = 1, OLM_LINK_IMAGE = 2 };

// The SDK's discovery client; null until OlmCameraSdkInit.
extern UDP_ACam_Client* ACam_Client;

OlmCameraSdkStatus OlmCameraSdkInit(int);
// Discovers the cameras. In: count = how many records list has room for. Out: count = how many
// cameras answered; the first min(capacity, found) records are filled, in device-id order, and
// nothing past the capacity is written.
OlmCameraSdkStatus OlmCameraEnumerateDevice(tOlmCameraDevInfo* list, INT& count);
OlmCameraSdkStatus OlmCameraInit(tOlmCameraDevInfo* info, int, int, int& handle);
OlmCameraSdkStatus OlmCameraUnInit(int handle);
OlmCameraSdkStatus OlmCameraPlay(int handle);
OlmCameraSdkStatus OlmCameraStop(int handle);
OlmCameraSdkStatus OlmCameraGetImageBuffer(int handle, cv::Mat& image, QJsonObject& imageHead, unsigned int timeout);
OlmCameraSdkStatus OlmCameraImageProcess(int handle, unsigned char* src, unsigned char* dst, tOlmFrameHead* head);
OlmCameraSdkStatus OlmCameraCommonCall(int handle, const char* command, char* reply, unsigned int value);
OlmCameraSdkStatus OlmCameraSetHDR(int handle, int on);
OlmCameraSdkStatus OlmCameraRegisterImageCallBack(int handle, void (*callback)(cv::Mat, void*), void* context);
OlmCameraSdkStatus OlmCameraRegisterConnectionStatusCallback(int handle,
                                                             void (*callback)(unsigned int, unsigned int, void*),
                                                             void* context);
OlmCameraSdkStatus OlmCameraRebootProcess(int handle);
OlmCameraSdkStatus OlmCameraGetParams(int handle, QStringList names, QVariantMap& values, bool full);
OlmCameraSdkStatus OlmCameraSetParams(int handle, QVariantMap values);
OlmCameraSdkStatus OlmCameraGetParam(int handle, QString name, QVariant& value, bool full);

OlmCameraSdkStatus OlmCameraSetExposureTime(int handle, double value);
OlmCameraSdkStatus OlmCameraSetIspOutFormat(int handle, unsigned int value);
OlmCameraSdkStatus OlmCameraSetContrast(int handle, int value);
OlmCameraSdkStatus OlmCameraSetAnalogGain(int handle, double value);
OlmCameraSdkStatus OlmCameraSetGamma(int handle, int value);
OlmCameraSdkStatus OlmCameraSetSharpness(int handle, int value);

#endif // OLMCAMERAAPI_H
