#ifndef FILECAMERAPLUGIN_H
#define FILECAMERAPLUGIN_H

#include "channel/camerainterface.h"

// Root object of the file camera plug-in. Every sub-folder of MOULDMON_FILECAM_DIR whose name
// (the serial number) has at least 8 characters is one camera.
class FileCameraPlugin : public CameraInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CameraInterface_iid)
    Q_INTERFACES(CameraInterface)
public:
    explicit FileCameraPlugin(QObject* parent = nullptr);

    QString pluginName() override;
    QVector<_cameraInfo> cameraList() override;
    CameraInterface* createCamera(_cameraInfo info) override;
    int typeFlags() override;
};

#endif // FILECAMERAPLUGIN_H
