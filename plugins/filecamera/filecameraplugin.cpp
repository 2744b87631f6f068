/*
 * Finds the file cameras and creates them. cameraList turns the sub-folders of the root into
 * camera entries, and createCamera goes the other way, from an entry's serial number back to its
 * folder. Both read the root from the environment on each call and apply the same name rule;
 * without a root there are no cameras.
 */
#include "filecameraplugin.h"

#include "filecamera.h"

#include <QDir>
#include <QtGlobal>

namespace {

const char* const kName = "FileCamera";

QString rootFolder()
{
    return qEnvironmentVariable("MOULDMON_FILECAM_DIR");
}

// A serial number names a folder directly below the root: no separators, no "." or "..".
bool plainFolderName(const QString& serial)
{
    return serial.size() >= 8 && !serial.contains('/') && !serial.contains('\\') && serial != "."
           && serial != "..";
}

} // namespace

FileCameraPlugin::FileCameraPlugin(QObject* parent) : CameraInterface(parent) {}

QString FileCameraPlugin::pluginName()
{
    return QString::fromLatin1(kName);
}

QVector<_cameraInfo> FileCameraPlugin::cameraList()
{
    QVector<_cameraInfo> list;
    const QString root = rootFolder();
    if (root.isEmpty())
        return list;
    const QStringList folders =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& serial : folders) {
        // The limit counts UTF-8 bytes, not characters: eight characters of three bytes each take
        // 24.
        if (!plainFolderName(serial) || serial.toUtf8().size() >= _cameraInfo::kSerialSize)
            continue;
        _cameraInfo info;
        // Skipped folders use up no index, so the numbers run from 0 without gaps.
        info.index = list.size();
        info.pluginName = pluginName();
        info.setSerialNumber(serial);
        info.properties.insert("path", QDir(root).absoluteFilePath(serial));
        list.append(info);
    }
    return list;
}

CameraInterface* FileCameraPlugin::createCamera(_cameraInfo info)
{
    if (info.pluginName != pluginName())
        return nullptr;
    const QString serial = info.serialNumber();
    const QString root = rootFolder();
    // The entry comes from the caller, so its serial is checked again before it becomes part of a
    // path.
    if (root.isEmpty() || !plainFolderName(serial))
        return nullptr;
    const QString folder = QDir(root).absoluteFilePath(serial);
    if (!QFileInfo(folder).isDir())
        return nullptr;
    // Created without a parent, so no Qt parent deletes it.
    return new FileCamera(folder, serial);
}

int FileCameraPlugin::typeFlags()
{
    // The folders stand for the machine's cameras: they count as real cameras.
    return 1;
}
