/*
 * Loads camera plug-ins, collects the cameras they report and puts them in the order of the serial
 * numbers kept in a SQLite table. The list storedSN links the steps: loadCameraSN fills it from
 * the table, sortCamera orders the found cameras by it, and the reset and resort calls rebuild it
 * from the found cameras for saveCameraSN to write back. Plug-ins must be loaded before cameras
 * are looked for, and sorting needs both the serials and the found cameras. Saving relies on
 * snQuery, which loadCameraSN ties to the database.
 */
#include "camera/cameramanager.h"

#include "app/commandrunner.h"
#include "app/globals.h"
#include "app/paramdefaults.h"
#include "camera/cameraservices.h"
#include "channel/camerachannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QSqlError>
#include <QtDebug>

CameraManager* CameraManager::_instance = nullptr;
QString CameraManager::pluginRoot;

namespace {

const char* const kConnection = "dbT";
const char* const kFile = "SN.db";

} // namespace

CameraManager::CameraManager() = default;

CameraManager::~CameraManager()
{
    // Plug-in libraries stay loaded; their loaders, root and camera objects are not ours to free.
    snQuery = QSqlQuery();
    // The query is dropped first and the handle replaced before removeDatabase, because Qt
    // complains about a connection that is still referenced when it is removed.
    if (snDatabase.isValid()) {
        snDatabase.close();
        snDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
    }
}

void CameraManager::loadPlugins()
{
    qInfo() << "Start loading plugins.";
    QDir dir(pluginRoot.isEmpty() ? QCoreApplication::applicationDirPath() : pluginRoot);
    if (!dir.cd("Plugins") || !dir.cd("Cameras"))
        return;
    qDebug() << "Loading camera plugins.";
    const QStringList files = dir.entryList(QStringList() << "*.so", QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        auto* loader = new QPluginLoader(dir.absoluteFilePath(file));
        pluginLoaders.append(loader);
        // instance() loads the library on demand, so isLoaded() is asked only afterwards. A
        // library can load and still give no root object, hence the separate null test.
        QObject* instance = loader->instance();
        if (!loader->isLoaded())
            qWarning() << "Cameras plugins load fail:" << file << loader->errorString();
        if (!instance)
            continue;
        // A root object of another interface stays loaded but is not listed as a camera plug-in.
        if (auto* plugin = qobject_cast<CameraInterface*>(instance)) {
            qInfo() << "Cameras plugins " << file << " load sucess.";
            plugins.append(plugin);
        }
    }
}

void CameraManager::loadCameraSN()
{
    if (QSqlDatabase::contains(kConnection)) {
        // The false keeps Qt from opening the connection here, before the file has been checked
        // below.
        snDatabase = QSqlDatabase::database(kConnection, false);
    } else {
        snDatabase = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        snDatabase.setDatabaseName(kFile);
    }
    // A damaged file is kept beside it under a name that says so; a sound default copy takes its
    // place (or that of a missing file) and the machine restarts. Without a usable SN.db the
    // connection never opens: it would create an empty file or wait for another program's lock.
    if (!snDatabase.isOpen()) {
        snStart = DatabaseStart::prepare(kFile, defaultDbPath(kFile), snDbTables());
        if (snStart.outcome == DatabaseStart::Outcome::Restored) {
            CameraServices::Warn(gaLanStr[160][gLan]);
            CommandRunner::run({"sync"}, 30000);
            CommandRunner::run({"reboot"}, 30000);
        }
        if (snStart.usable()) {
            snDatabase.setConnectOptions(QString());
            if (!snDatabase.open())
                qWarning() << "SN.db cannot be opened:" << snDatabase.lastError().text();
        } else {
            // The connection stays closed on this path. Should Qt open it later, these options
            // keep it from creating the file or waiting for a lock.
            snDatabase.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0");
        }
    }
    snQuery = QSqlQuery(snDatabase);
    // Serials are packed while reading: with usable values only in serialNB0 and serialNB2, the
    // second one becomes entry 1. The placeholder '0' is shorter than 8 characters and is skipped.
    // With the database closed the loop does not run.
    for (int k = 0; k < 8 && snDatabase.isOpen(); ++k) {
        const QString name = QString("serialNB%1").arg(k);
        snQuery.prepare("select value from sysparam where name=?");
        snQuery.addBindValue(name);
        if (snQuery.exec() && snQuery.next()) {
            const QString value = snQuery.value(0).toString();
            if (value.size() >= 8 && value.size() <= 256)
                storedSN.append(value);
        } else {
            // The missing row is created with the placeholder because saveCameraSN only updates
            // rows; without a row its update would change nothing.
            snQuery.prepare("insert into sysparam values(?, '0')");
            snQuery.addBindValue(name);
            snQuery.exec();
        }
    }
    // A select left open would hold its read lock on SN.db.
    snQuery.finish();
}

void CameraManager::findCameras()
{
    cameras.clear();
    QVector<_cameraInfo> spare;
    for (CameraInterface* plugin : qAsConst(plugins)) {
        const QVector<_cameraInfo> list = plugin->cameraList();
        qInfo() << plugin->pluginName() << "find camera count:" << list.size();
        // Cameras of plug-ins whose type flags are 0 are held back and used only when the other
        // plug-ins report none at all.
        if (plugin->typeFlags() != 0)
            cameras += list;
        else
            spare += list;
    }
    noRealCamera = false;
    if (cameras.isEmpty()) {
        cameras += spare;
        noRealCamera = true;
    }
}

void CameraManager::findSumulateCameras()
{
    noRealCamera = true;
    cameras.clear();
    for (CameraInterface* plugin : qAsConst(plugins))
        if (plugin->typeFlags() == 0)
            cameras += plugin->cameraList();
}

void CameraManager::sortCamera()
{
    QVector<_cameraInfo> remaining = cameras;
    QVector<_cameraInfo> sorted;
    for (const QString& serial : qAsConst(storedSN)) {
        // Walking backwards keeps the indices still to be visited valid after removeAt. Stored B,
        // A with found A, C, B gives B, A, C.
        for (int i = remaining.size() - 1; i >= 0; --i) {
            if (remaining.at(i).serialNumber() == serial) {
                sorted.append(remaining.at(i));
                remaining.removeAt(i);
            }
        }
    }
    // Cameras without a stored serial follow the known ones in the order they were found.
    sorted += remaining;
    cameras = sorted;
}

std::unique_ptr<CameraChannel> CameraManager::openChannel(int camera, const _cameraInfo& info)
{
    CameraChannel::Setup setup = CameraChannel::ProgramSetup(camera);
    setup.pluginName = info.pluginName;
    setup.serial = info.serialNumber();
    return std::make_unique<CameraChannel>(setup, createCamera(info));
}

CameraInterface* CameraManager::createCamera(_cameraInfo info)
{
    // The first plug-in with the recorded name creates the camera; without a match the caller gets
    // null.
    for (CameraInterface* plugin : qAsConst(plugins))
        if (plugin->pluginName() == info.pluginName)
            return plugin->createCamera(info);
    return nullptr;
}

void CameraManager::checkCameraCount()
{
    if (noRealCamera) {
        if (CameraServices::Ask(gaLanStr[134][gLan])) {
            resetCameraSN();
            saveCameraSN();
        }
        return;
    }
    const int n = storedSN.size();
    // Only the counts are compared, not the serials. An empty list means that nothing was stored
    // or that SN.db could not be read, and raises no question.
    if (n == cameras.size() || n == 0)
        return;
    if (CameraServices::Ask(gaLanStr[360][gLan])) {
        resetCameraSN();
        saveCameraSN();
        // The new serials are written before the flush, and the flush comes before the reboot, so
        // that the next start reads the new order.
        CameraServices::FlushAll();
        CommandRunner::run({"reboot"});
    }
}

void CameraManager::resetCameraSN()
{
    storedSN.clear();
    for (const _cameraInfo& info : qAsConst(cameras))
        storedSN.append(info.serialNumber());
}

void CameraManager::resortCameraSN(QVector<int> order)
{
    storedSN.clear();
    // With cameras A, B, C the order 2, 0, 5 stores C, A; the 5 is dropped without leaving a gap.
    for (int position : qAsConst(order))
        if (position >= 0 && position < cameras.size())
            storedSN.append(cameras.at(position).serialNumber());
    saveCameraSN();
}

void CameraManager::saveCameraSN()
{
    // Serial numbers come from the plug-ins: they go into the statement as bound values.
    const int n = storedSN.size();
    for (int i = 0; i < n; ++i) {
        snQuery.prepare("update sysparam set value=? where name=?");
        snQuery.addBindValue(storedSN.at(i));
        snQuery.addBindValue(QString("serialNB%1").arg(i));
        snQuery.exec();
        // The record counts cameras from 1, while the row names count from 0.
        CameraServices::Record(QString("Save SN %1: %2").arg(i + 1).arg(storedSN.at(i)));
    }
    // The slots past the list go back to the placeholder; otherwise serials of an earlier, longer
    // list would be read again at the next start.
    for (int i = n; i < 8; ++i) {
        snQuery.prepare("update sysparam set value=? where name=?");
        snQuery.addBindValue(QString("0"));
        snQuery.addBindValue(QString("serialNB%1").arg(i));
        snQuery.exec();
    }
    snQuery.finish();
}
