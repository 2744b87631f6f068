#ifndef FILECAMCHANNELS_H
#define FILECAMCHANNELS_H

// Camera channels over the file camera plug-in of the build tree, as the program makes them but
// without the camera manager or a screen: a scratch application directory (the current
// directory while the object lives) with PARAM.db, the camera folders below "cams" (one picture
// each) and the channels made over the plug-in's camera objects. Taking a camera's folder away
// makes it deliver no new frames until it is put back.

#include "app/globals.h"
#include "channel/camerachannel.h"
#include "channel/camerachannels.h"
#include "channel/camerainterface.h"

#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QPluginLoader>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <utility>
#include <vector>

class FileCamChannels
{
public:
    // Makes the scratch directory, opens PARAM.db as the connection the ROI models load from
    // (an empty table for each of 8 cameras) and points the file camera at "cams".
    FileCamChannels()
        : env("MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName(dir.file("PARAM.db"));
        db.open();
        QSqlQuery q(db);
        for (int c = 0; c < 8; ++c)
            q.exec(QString("create table cammer%1(name text, value text)").arg(c));
    }

    ~FileCamChannels()
    {
        channels.clear();
        QSqlDatabase::database("dbIn", false).close();
        QSqlDatabase::removeDatabase("dbIn");
    }

    FileCamChannels(const FileCamChannels&) = delete;
    FileCamChannels& operator=(const FileCamChannels&) = delete;

    // The folder of a camera (its serial number names it).
    QString folder(int camera) const { return dir.file(QString("cams/%1").arg(serial(camera))); }
    static QString serial(int camera) { return QString("FILECAM%1").arg(camera, 4, 10, QChar('0')); }

    // Writes the camera's picture (frame.png).
    bool setPicture(int camera, const QImage& picture)
    {
        QDir().mkpath(folder(camera));
        return picture.save(folder(camera) + "/frame.png");
    }

    // The camera's folder taken away (no new frames) or put back.
    bool deliver(int camera, bool on)
    {
        const QString away = folder(camera) + ".away";
        return on ? QDir().rename(away, folder(camera)) : QDir().rename(folder(camera), away);
    }

    // The setup the program gives a channel of camera.
    static CameraChannel::Setup setup(int camera)
    {
        CameraChannel::Setup s = CameraChannel::ProgramSetup(camera);
        s.pluginName = QStringLiteral("FileCamera");
        s.serial = serial(camera);
        return s;
    }

    // The camera object of camera from the plug-in (null when its folder is missing).
    static CameraInterface* device(int camera)
    {
        static QPluginLoader loader(QStringLiteral(MOULDMON_BUILD_DIR "/Plugins/Cameras/libfilecamera.so"));
        auto* plugin = qobject_cast<CameraInterface*>(loader.instance());
        if (!plugin)
            return nullptr;
        _cameraInfo info;
        info.pluginName = plugin->pluginName();
        info.setSerialNumber(serial(camera));
        return plugin->createCamera(info);
    }

    // A channel over the folder of setup's camera, a CameraChannel or a class derived from it
    // that takes the setup, the camera object and args; kept until the object ends.
    template <class Channel = CameraChannel, class... Args>
    Channel* add(const CameraChannel::Setup& s, Args&&... args)
    {
        auto* ch = new Channel(s, device(s.camera), std::forward<Args>(args)...);
        channels.emplace_back(ch);
        set.at[s.camera] = ch;
        return ch;
    }

    ScratchDir dir;
    ScopedEnv env;
    std::vector<std::unique_ptr<CameraChannel>> channels;
    CameraChannels set;
};

#endif // FILECAMCHANNELS_H
