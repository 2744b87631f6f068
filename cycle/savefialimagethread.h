#ifndef SAVEFIALIMAGETHREAD_H
#define SAVEFIALIMAGETHREAD_H

#include <QThread>

// The OK/NG picture archiver thread. It scans the picture slots of every camera and detection
// point under pMutexSaveFail and files the pictures under "./alarmimage"; it runs until the
// process ends (or until an interruption is requested).
class SaveFialImageThread : public QThread
{
    Q_OBJECT
public:
    explicit SaveFialImageThread(QObject* parent = nullptr);
    // Asks the loop to end and waits for it.
    ~SaveFialImageThread() override;

protected:
    void run() override;
};

extern SaveFialImageThread* gpSaveFialImageThread;

#endif // SAVEFIALIMAGETHREAD_H
