#ifndef CAMERAMANAGER_H
#define CAMERAMANAGER_H

// The one object that knows the camera plug-ins and the cameras: loads the plug-ins from
// Plugins/Cameras of the application directory, collects the cameras they report, keeps each
// physical camera at its camera number by the serial numbers stored in SN.db and creates the
// camera object of each camera view. Created by its first user, never deleted. GUI thread only.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>

#include <memory>

#include "app/databasestart.h"
#include "channel/camerainterface.h"

class CameraChannel;
class QPluginLoader;

class CameraManager
{
public:
    CameraManager();
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    static CameraManager* _instance;
    // Folder that holds Plugins/Cameras; empty = the application's directory.
    static QString pluginRoot;

    void loadPlugins();
    void loadCameraSN();
    void findCameras();
    void findSumulateCameras();
    void sortCamera();
    CameraInterface* createCamera(_cameraInfo info);
    // The channel of camera number `camera` over the camera of record info, set up as the
    // program runs it; a camera that does not open leaves a channel without buffers.
    std::unique_ptr<CameraChannel> openChannel(int camera, const _cameraInfo& info);
    void checkCameraCount();
    void resetCameraSN();
    // The stored order becomes, for each entry, the serial number of the camera at that
    // position of the list; saved at once. Entries outside the list are passed over.
    void resortCameraSN(QVector<int> order);
    void saveCameraSN();

    QVector<QPluginLoader*> pluginLoaders;
    QVector<CameraInterface*> plugins;
    QVector<_cameraInfo> cameras;
    QSqlDatabase snDatabase;
    QSqlQuery snQuery;
    QVector<QString> storedSN;
    bool noRealCamera = false;
    // What loadCameraSN found of SN.db and its default copy. When SN.db cannot be used the camera
    // order is unknown and nothing is read from or written to it.
    DatabaseStart snStart;
};

#endif // CAMERAMANAGER_H
