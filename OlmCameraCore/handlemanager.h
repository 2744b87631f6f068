#ifndef HANDLEMANAGER_H
#define HANDLEMANAGER_H

#include <QMap>
#include <QObject>

#include "OlmCameraCore/occupancy.h"

class OlmCamera;

// The SDK's handle table: handle to open camera object; it owns the camera objects. Handles
// count up from 1 and a released one is never given out again. A camera whose handle is
// released while a call of the SDK is inside it (a call re-entered from that call's wait) stops
// its picture pump at once and goes when the last such call has left it.
class HandleManager : public QObject
{
    Q_OBJECT
public:
    explicit HandleManager(QObject* parent = nullptr);
    ~HandleManager() override;

    // Enters the camera under the next handle above the last one given out. 0.
    int addHandle(OlmCamera* camera, int& handle);
    OlmCamera* getCamera(int handle);
    // 0 when the table holds handle, else -1 (camera is not used).
    int getCamera(OlmCamera* camera, int handle);
    // Removes the entry, deletes the handle's camera (see above) and sets handle to -1; -1 when
    // absent.
    int deleteHandle(int& handle);
    int deleteHandle(OlmCamera* camera, int& handle);

    QMap<int, OlmCamera*> handleMap;
    // The calls inside the cameras; SDK calls hold an Occupancy::Use while they use one.
    Occupancy inside;

    static HandleManager* instance;
    static int handle;
};

#endif // HANDLEMANAGER_H
