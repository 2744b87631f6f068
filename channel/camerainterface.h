#ifndef CAMERAINTERFACE_H
#define CAMERAINTERFACE_H

// The camera plug-in contract. A plug-in's root object and the camera objects it creates both
// implement CameraInterface; the root object lists the cameras present and creates a camera
// object for one of them, the camera object opens, configures and grabs its camera.
//
// Plug-ins are shared objects in Plugins/Cameras of the application directory, loaded with
// QPluginLoader. The host casts a root instance with qobject_cast<CameraInterface*>, which goes
// by the interface identifier below, and connects a camera object's loss signal by its
// signature string ("sigCameraLost()"); both work although the plug-in carries its own copy of
// this class's meta-object.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <cstring>

// One camera as a plug-in reports it.
struct _cameraInfo
{
    static const int kBlockSize = 288; // plain block; the first 100 bytes hold the serial number
    static const int kSerialSize = 100;

    int index = 0;          // read only by the plug-in that made the record
    QString pluginName;     // name of the plug-in (CameraInterface::pluginName of its root)
    char block[kBlockSize] = {};
    QVariantMap properties; // extra properties of the plug-in

    // The serial number: the NUL-terminated UTF-8 text at the start of the block (at most 99
    // bytes are taken when the plug-in left no terminator).
    QString serialNumber() const
    {
        const void* end = std::memchr(block, 0, kSerialSize);
        const int n = end ? int(static_cast<const char*>(end) - block) : kSerialSize - 1;
        return QString::fromUtf8(block, n);
    }
    // Writes a serial number into the block, cut to 99 bytes and NUL-terminated.
    void setSerialNumber(const QString& serial)
    {
        const QByteArray utf8 = serial.toUtf8();
        const int n = qMin(utf8.size(), kSerialSize - 1);
        std::memset(block, 0, kSerialSize);
        std::memcpy(block, utf8.constData(), size_t(n));
    }
};

// Root object and camera object of a camera plug-in. Every operation has a harmless default, so
// a plug-in overrides what its objects serve. Setters run only while the camera is open; the
// mirror, WDR and speed setters between stop() and start().
class CameraInterface : public QObject
{
    Q_OBJECT
public:
    explicit CameraInterface(QObject* parent = nullptr) : QObject(parent) {}
    ~CameraInterface() override {}

    // --- camera object ---
    virtual bool open() { return false; }          // false: camera not used
    virtual void close() {}
    virtual void start() {}                       // grabbing on
    virtual void stop() {}                        // grabbing off
    virtual void onCameraLost() {}                // once after sigCameraLost()
    virtual bool reconnect() { return false; }    // retried every 1000 ms until true
    // Current settings; "ExposureTime" (number) and "Gain" (int) are read when present.
    virtual QJsonObject getSettings(int /*reserved*/) { return QJsonObject(); }
    // After open and each reconnect: ints "exposetime", "gain", "contrast", "sharp", "gammma",
    // "speed"; bools "WDR", "VMirror", "HMirror", "sysUsage".
    virtual void setSettings(QJsonObject /*settings*/) {}
    virtual void setExposure(int) {}
    virtual void setGain(int) {}
    virtual void setSharpness(int) {}
    virtual void setContrast(int) {}
    virtual void setGamma(int) {}
    virtual void setWDR(bool) {}
    virtual void setHMirror(bool) {}
    virtual void setVMirror(bool) {}
    virtual void whiteBalance() {}                // colour cameras only
    virtual void setColorMode(bool /*colour*/) {} // before open; fixes the frame layout
    virtual void setSpeed(int) {}
    virtual void setRoiModel(QVariant /*model*/, int /*reserved*/) {}
    virtual void query(QVariant /*question*/, QVariant& /*answer*/, int /*reserved*/) {}
    virtual void getFps(int* fps)
    {
        if (fps)
            *fps = 0;
    }
    virtual void setTriggerMode(bool /*external*/) {}
    virtual void softTrigger() {}
    // After open: frame width and height.
    virtual void getSize(int* width, int* height)
    {
        if (width)
            *width = 0;
        if (height)
            *height = 0;
    }
    // Name of the plug-in, as its records carry it.
    virtual QString pluginName() { return QString(); }
    // One frame into buffer: width x height grey bytes, or in colour mode 4 bytes a pixel in
    // the order red, green, blue, unused. True: a new frame.
    virtual bool grab(uchar* /*buffer*/) { return false; }
    // Fills in the camera's default settings: the ints "exposeTime", "adjustPlus", "sharp",
    // "contrast", "gamma", "isHMirror", "isVMirror", "speed", "sysUsage", "isWDR" come
    // pre-filled; the first five and "speed" are read back.
    virtual void getDefaults(QJsonObject& /*defaults*/, int /*camera*/) {}

    // --- root object ---
    virtual QVector<_cameraInfo> cameraList() { return {}; }
    virtual CameraInterface* createCamera(_cameraInfo /*info*/) { return nullptr; }
    // Root object: 0 = its cameras are simulated. Camera object: 0 = snapshots by softTrigger.
    virtual int typeFlags() { return 0; }

signals:
    void sigCameraLost();
};

#define CameraInterface_iid "com.mouldmon.CameraInterface/1.0"
Q_DECLARE_INTERFACE(CameraInterface, CameraInterface_iid)

#endif // CAMERAINTERFACE_H
