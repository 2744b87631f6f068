#include "OlmCameraCore/handlemanager.h"

#include "OlmCameraCore/olmcamera.h"

HandleManager* HandleManager::instance = nullptr;
int HandleManager::handle = 0;

HandleManager::HandleManager(QObject* parent) : QObject(parent)
{
    handle = 0;
}

HandleManager::~HandleManager()
{
    qDeleteAll(handleMap);
    handleMap.clear();
}

int HandleManager::addHandle(OlmCamera* camera, int& out)
{
    int next = handle + 1;
    while (handleMap.contains(next))
        ++next;
    handle = next;
    out = next;
    handleMap.insert(next, camera);
    return 0;
}

OlmCamera* HandleManager::getCamera(int h)
{
    return handleMap.value(h, nullptr);
}

int HandleManager::getCamera(OlmCamera*, int h)
{
    return handleMap.contains(h) ? 0 : -1;
}

int HandleManager::deleteHandle(int& h)
{
    auto it = handleMap.find(h);
    if (it == handleMap.end())
        return -1;
    OlmCamera* camera = it.value();
    // Out of the table first: nothing reaches the camera through the handle while it goes.
    handleMap.erase(it);
    h = -1;
    if (camera) {
        // The caller may free the callbacks' contexts once this returns, whoever is still inside.
        camera->shutDown();
        inside.release(camera);
    }
    return 0;
}

int HandleManager::deleteHandle(OlmCamera*, int& h)
{
    return deleteHandle(h);
}
