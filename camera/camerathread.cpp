/*
 * Makes the view the thread's QObject parent, which deletes it.
 */
#include "camera/camerathread.h"

#include "camera/cammerwidget.h"

CameraThread::CameraThread(CammerWidget* view) : QThread(view), cameraView(view) {}

CameraThread::~CameraThread() = default;

void CameraThread::run() {}
