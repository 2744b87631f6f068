#ifndef CAMERATHREAD_H
#define CAMERATHREAD_H

// A thread bound to a camera view (the view owns it). Its run() ends at once; nothing in the
// program starts one.

#include <QThread>

class CammerWidget;

class CameraThread : public QThread
{
    Q_OBJECT
public:
    explicit CameraThread(CammerWidget* view);
    ~CameraThread() override;

    CammerWidget* view() const { return cameraView; }

protected:
    void run() override;

private:
    CammerWidget* cameraView;
};

#endif // CAMERATHREAD_H
