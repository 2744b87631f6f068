/*
 * Plays a folder of picture files as a camera. open takes the frame size from the first picture;
 * after that grab does the work: it checks for a lost camera, then the frame rate, picks a file
 * with nextFile, gets its converted pixels from frameOf and copies them to the caller. The control
 * files and the folder are looked at again on each grab that gets that far, so changes on disk
 * take effect while the camera is open. Converted pictures stay in a cache that open, close and a
 * change of colour mode empty.
 */
#include "filecamera.h"

#include "vision/framepixels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QTimer>
#include <QtDebug>

#include <cstring>

namespace {

const QString kFramePng = QStringLiteral("frame.png");
const QString kLostFile = QStringLiteral("lost");
const QString kFpsFile = QStringLiteral("fps");
const QString kTriggerFile = QStringLiteral("trigger");

bool isPicture(const QString& name)
{
    static const QStringList suffixes = {"png", "bmp", "jpg", "jpeg", "pgm", "ppm", "tif", "tiff"};
    // The suffix is compared in lower case, so "A.PNG" counts as a picture.
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

FileCamera::FileCamera(const QString& folder_, const QString& serial_, QObject* parent)
    : CameraInterface(parent), folder(folder_), serial(serial_)
{
}

QString FileCamera::pluginName()
{
    return QStringLiteral("FileCamera");
}

int FileCamera::typeFlags()
{
    return 0; // snapshots by softTrigger are allowed
}

QStringList FileCamera::pictureFiles() const
{
    QStringList files;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (name != kFramePng && isPicture(name))
            files << QDir(folder).absoluteFilePath(name);
    return files;
}

QString FileCamera::nextFile()
{
    const QString framePng = QDir(folder).absoluteFilePath(kFramePng);
    if (QFileInfo::exists(framePng))
        return framePng;
    const QStringList files = pictureFiles();
    if (files.isEmpty())
        return QString();
    // The folder is listed anew each time, so the index may lie beyond a list that has become
    // shorter. With three pictures the index runs 0, 1, 2, and at 3 it starts again at 0. Serving
    // frame.png leaves it where it is.
    if (nextIndex >= files.size())
        nextIndex = 0;
    return files.at(nextIndex++);
}

bool FileCamera::open()
{
    if (opened)
        return true;
    const QString framePng = QDir(folder).absoluteFilePath(kFramePng);
    QString first = QFileInfo::exists(framePng) ? framePng : QString();
    if (first.isEmpty()) {
        const QStringList files = pictureFiles();
        if (!files.isEmpty())
            first = files.first();
    }
    const QImage image(first);
    if (first.isEmpty() || image.isNull()) {
        qInfo() << "filecamera" << serial << "has no picture in" << folder;
        return false;
    }
    width = image.width();
    height = image.height();
    nextIndex = 0;
    cache.clear();
    streaming.start();
    // No frame number is -1, so the first grab at a set rate counts as a new frame.
    lastFrame = -1;
    opened = true;
    qInfo() << "filecamera" << serial << "opened" << width << "x" << height
            << (colour ? "colour" : "grey");
    return true;
}

void FileCamera::close()
{
    opened = false;
    cache.clear();
}

void FileCamera::start() {}
void FileCamera::stop() {}

void FileCamera::onCameraLost()
{
    qInfo() << "filecamera" << serial << "lost";
}

void FileCamera::softTrigger()
{
    qInfo() << "filecamera" << serial << "soft trigger";
}

bool FileCamera::lostFilePresent() const
{
    return QFileInfo::exists(QDir(folder).absoluteFilePath(kLostFile));
}

bool FileCamera::reconnect()
{
    // The camera stays lost while the "lost" file or a missing folder would make it fail again.
    // Frame size, cache and picture position are kept.
    if (lostFilePresent() || !QFileInfo(folder).isDir())
        return false;
    lostReported = false;
    qInfo() << "filecamera" << serial << "reconnected";
    return true;
}

double FileCamera::frameRate() const
{
    QFile file(QDir(folder).absoluteFilePath(kFpsFile));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const double rate = file.readAll().trimmed().toDouble(&ok);
    // A missing file, text that is no number, zero and negative values all give 0, which grab
    // takes as no rate limit.
    return ok && rate > 0 ? rate : 0;
}

bool FileCamera::takeTrigger()
{
    // Removing the file is also the test for it: remove succeeds only when the file was there, so
    // one file gives one trigger.
    return QFile::remove(QDir(folder).absoluteFilePath(kTriggerFile));
}

QJsonObject FileCamera::getSettings(int)
{
    QJsonObject o;
    // The stored keys differ from the returned ones: "exposetime" comes back as "ExposureTime",
    // "gain" as "Gain". A value that was not set reads as 0.
    o.insert("ExposureTime", double(settings.value("exposetime").toInt()));
    o.insert("Gain", settings.value("gain").toInt());
    return o;
}

void FileCamera::setSettings(QJsonObject s)
{
    settings = s;
    qInfo().noquote() << "filecamera" << serial << "settings"
                      << QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact));
}

void FileCamera::setExposure(int value)
{
    settings.insert("exposetime", value);
}

void FileCamera::setGain(int value)
{
    settings.insert("gain", value);
}

void FileCamera::setColorMode(bool c)
{
    // The cached pixels were converted for the old colour mode.
    if (c != colour)
        cache.clear();
    colour = c;
}

void FileCamera::getFps(int* fps)
{
    if (fps)
        *fps = framesServed;
    // Reading resets the count, even with a null pointer, so the result is the number of frames
    // served since the previous call.
    framesServed = 0;
}

void FileCamera::getSize(int* w, int* h)
{
    if (w)
        *w = width;
    if (h)
        *h = height;
}

QByteArray FileCamera::convert(const QImage& source) const
{
    return FramePixels(source, QSize(width, height), colour);
}

const FileCamera::Frame* FileCamera::frameOf(const QString& path)
{
    const QFileInfo info(path);
    // The index operator inserts an empty entry for a new path, which is why a picture that cannot
    // be read is removed again below. The returned pointer is good only until the cache changes
    // next.
    Frame& frame = cache[path];
    if (frame.pixels.isEmpty() || frame.modified != info.lastModified() || frame.size != info.size()) {
        const QImage image(path);
        if (image.isNull()) {
            cache.remove(path);
            return nullptr;
        }
        frame.modified = info.lastModified();
        frame.size = info.size();
        frame.pixels = convert(image);
    }
    return &frame;
}

bool FileCamera::grab(uchar* buffer)
{
    if (!opened || !buffer)
        return false;
    // lostReported keeps refusing grabs after the file is gone, until reconnect clears it, and
    // keeps the signal to one per loss.
    if (lostFilePresent() || lostReported) {
        if (!lostReported) {
            lostReported = true;
            // Reported from the event loop, not from inside the caller's grab.
            QTimer::singleShot(0, this, [this] { emit sigCameraLost(); });
        }
        return false;
    }
    if (const double rate = frameRate(); rate > 0) {
        // Number of the current frame interval since open: at 25 frames per second, 100 ms gives
        // 2.5, so frame 2. A grab at 110 ms is still in frame 2 and needs a trigger; at 120 ms
        // frame 3 is due. Intervals without a grab are skipped, not made up for.
        const qint64 frame = qint64(double(streaming.nsecsElapsed()) * rate / 1e9);
        if (frame == lastFrame && !takeTrigger())
            return false;
        lastFrame = frame;
    }
    const QString path = nextFile();
    if (path.isEmpty())
        return false;
    const Frame* frame = frameOf(path);
    if (!frame)
        return false;
    // No length is passed in, so the caller's buffer must have room for a whole frame of the
    // current size and colour mode.
    std::memcpy(buffer, frame->pixels.constData(), size_t(frame->pixels.size()));
    ++framesServed;
    return true;
}
