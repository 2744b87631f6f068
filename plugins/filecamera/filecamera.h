#ifndef FILECAMERA_H
#define FILECAMERA_H

#include "channel/camerainterface.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

// One file camera: a folder of pictures. It serves frame.png when present (read again whenever
// the file changes), otherwise the folder's pictures in name order, one per grab, round and
// round. The first picture fixes the frame size; others are scaled to it. A file named "lost"
// makes the camera report itself lost until the file is gone and the host reconnects. A file
// named "fps" holding a number makes it stream at that frame rate: a new frame comes at every
// frame interval, and a grab delivers one only when a frame came since the last grab. A file named
// "trigger" is a trigger of the camera: the next grab delivers a frame whatever the rate, and the
// camera removes the file (one picture per trigger).
class FileCamera : public CameraInterface
{
    Q_OBJECT
public:
    FileCamera(const QString& folder, const QString& serial, QObject* parent = nullptr);

    bool open() override;
    void close() override;
    void start() override;
    void stop() override;
    void onCameraLost() override;
    bool reconnect() override;
    // Logged: a file camera serves its pictures on every grab anyway.
    void softTrigger() override;
    QJsonObject getSettings(int reserved) override;
    void setSettings(QJsonObject settings) override;
    void setExposure(int value) override;
    void setGain(int value) override;
    void setColorMode(bool colour) override;
    void getFps(int* fps) override;
    void getSize(int* width, int* height) override;
    QString pluginName() override;
    bool grab(uchar* buffer) override;
    int typeFlags() override;

private:
    struct Frame {
        QDateTime modified;
        qint64 size = -1;
        QByteArray pixels; // converted to the frame layout
    };

    QStringList pictureFiles() const;
    QString nextFile();
    const Frame* frameOf(const QString& path);
    QByteArray convert(const QImage& image) const;
    bool lostFilePresent() const;
    // Frame rate of the "fps" file, 0 without one: every grab delivers a new frame.
    double frameRate() const;
    // A "trigger" file was there: it is taken (removed), true.
    bool takeTrigger();

    QString folder;
    QString serial;
    bool colour = false;
    bool opened = false;
    bool lostReported = false;
    int width = 0;
    int height = 0;
    int nextIndex = 0;
    int framesServed = 0;
    QElapsedTimer streaming;  // since the camera opened: the frame clock of a set frame rate
    qint64 lastFrame = -1;    // number of the last frame a grab delivered at a set frame rate
    QHash<QString, Frame> cache;
    QJsonObject settings;
};

#endif // FILECAMERA_H
