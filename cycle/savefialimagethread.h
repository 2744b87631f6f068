#ifndef SAVEFIALIMAGETHREAD_H
#define SAVEFIALIMAGETHREAD_H

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QThread>

#include <functional>

// The OK/NG picture archiver thread. It scans the picture slots of every camera and detection
// point under pMutexSaveFail, writes each pending picture as a JPEG file under
// "./alarmimage/camera<C>/detect<D>/{NG,OK}" (camera and point counted from 1), keeps each folder
// to its limit (gPicNumNG, gPicNumOK) and reports every written file to the monitoring link. It
// runs until the process ends (or until an interruption is requested).
class SaveFialImageThread : public QThread
{
    Q_OBJECT
public:
    // Frame size of a camera in pixels (the size of its picture slots).
    using FrameSize = std::function<QSize(int camera)>;
    // Receives {"camera", "detect", "result"} and the absolute path of a written picture.
    using Reporter = std::function<void(const QJsonObject& info, const QString& path)>;
    // Called where the thread pauses: after each picture and after each scan.
    using Pause = std::function<void(int milliseconds)>;

    // By default the frame sizes are empty (the main window hands in its views' sizes) and the
    // reports go to the monitoring link.
    explicit SaveFialImageThread(QObject* parent = nullptr);
    // Asks the loop to end and waits for it.
    ~SaveFialImageThread() override;

    // Set before the thread starts.
    void setFrameSize(FrameSize frameSize) { m_frameSize = std::move(frameSize); }
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    // One scan of every slot; returns the number of pictures written.
    int scanOnce(const Pause& pause);

    // Folder of the NG (ok 0) or OK (ok 1) pictures of a camera and point (indexes from 0).
    static QString folderPath(int camera, int point, int ok);

protected:
    void run() override;

private:
    bool archive(int camera, int point, int slot, bool pairNg, bool pairOk, int failIndex, const Pause& pause);

    FrameSize m_frameSize;
    Reporter m_reporter;
};

extern SaveFialImageThread* gpSaveFialImageThread;

#endif // SAVEFIALIMAGETHREAD_H
