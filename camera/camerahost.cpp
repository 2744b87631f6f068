/*
 * Holds the pointer to the current host and clears it when that host is destroyed.
 */
#include "camera/camerahost.h"

CameraHost* CameraHost::instance = nullptr;

CameraHost::~CameraHost()
{
    if (instance == this)
        instance = nullptr;
}
