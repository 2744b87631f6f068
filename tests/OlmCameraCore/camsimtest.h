#ifndef CAMSIMTEST_H
#define CAMSIMTEST_H

// The camera simulator (tools/camsim) for tests and benchmarks of the camera SDK: picture files
// to serve, the simulator started in this network namespace or a peer's, its output lines,
// device records for OlmCameraInit, and calls re-entered from a nested wait.
//
// camsim binds the fixed ports 10401 and 10402 (and UDP 3956): the programs that use it run in
// namespaces of their own (enterOwnNamespaces, netnamespace.h).

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstring>
#include <functional>
#include <memory>

#include "NetCore/netns.h"
#include "OlmCameraCore/olmCameraApi.h"

namespace CamSimTest {

// Processes events until done() holds or ms have passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A picture whose pixels tell it apart: a gradient shifted by seed.
inline cv::Mat pattern(int width, int height, int channels, int seed)
{
    cv::Mat m(height, width, channels == 1 ? CV_8UC1 : CV_8UC3);
    for (int y = 0; y < height; ++y) {
        uchar* row = m.ptr<uchar>(y);
        for (int x = 0; x < width * channels; ++x)
            row[x] = uchar((x * 7 + y * 3 + seed * 37) & 0xFF);
    }
    return m;
}

// A call of the SDK re-entered from the nested wait of another: run() makes outer's call, and a
// timer that fires 100 ms into it (in the nested event loop of its wait) makes inner's call.
// It records whether the timer did fire inside outer's call, and when the object went: during
// inner's call, or at all.
class Reentry
{
public:
    void run(QObject* object, const std::function<void()>& outer, const std::function<void()>& inner)
    {
        QObject::connect(object, &QObject::destroyed, &m_context, [this] {
            ++gone;
            goneDuringInner = m_inner;
        });
        QTimer::singleShot(100, &m_context, [this, inner] {
            firedInside = m_outer;
            m_inner = true;
            inner();
            m_inner = false;
        });
        m_outer = true;
        outer();
        m_outer = false;
    }

    bool firedInside = false;
    bool goneDuringInner = false;
    int gone = 0;

private:
    QObject m_context; // the connections go with the object
    bool m_outer = false;
    bool m_inner = false;
};

// A device record naming a camera by address and id.
inline tOlmCameraDevInfo record(const char* ip, const char* id = "CAM-SIM")
{
    tOlmCameraDevInfo r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.ipAddress, ip, sizeof r.ipAddress - 1);
    std::strncpy(r.deviceId, id, sizeof r.deviceId - 1);
    return r;
}

// One simulator process; ended (and waited for) when the object goes.
class Sim
{
public:
    Sim() { m_env.insert("MOULDMON_COMMAND_LOG", m_dir.filePath("commands.log")); }
    ~Sim() { stop(); }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    // Writes the pictures as PNG files "0.png", "1.png", ... into a folder of its own and returns
    // the folder.
    QString writePictures(const QList<cv::Mat>& pictures)
    {
        const QString folder = m_dir.filePath("pictures");
        QDir().mkpath(folder);
        for (int i = 0; i < pictures.size(); ++i)
            cv::imwrite(QString("%1/%2.png").arg(folder).arg(i).toStdString(), pictures.at(i));
        return folder;
    }

    // Starts camsim with the arguments (here, or in the peer's namespace) and waits for "ready".
    bool start(const QStringList& args, NetNs::PeerHost* host = nullptr)
    {
        stop();
        m_output.clear();
        const QStringList argv = QStringList{MOULDMON_BUILD_DIR "/camsim"} + args;
        if (host) {
            m_process = host->start(argv, m_env);
            m_owned = false;
        } else {
            m_process = new QProcess;
            m_owned = true;
            m_process->setProcessEnvironment(m_env);
            m_process->start(argv.first(), argv.mid(1));
        }
        if (!waitFor([this] { return output().contains("ready\n") || m_process->state() == QProcess::NotRunning; }))
            return false;
        return output().contains("ready\n");
    }

    // Everything the simulator has printed so far.
    QByteArray output()
    {
        if (m_process)
            m_output += m_process->readAllStandardOutput();
        return m_output;
    }
    QString errors() { return m_process ? QString::fromUtf8(m_process->readAllStandardError()) : QString(); }
    // Output lines that contain text.
    int count(const QByteArray& text) { return output().count(text); }
    bool running() const { return m_process && m_process->state() != QProcess::NotRunning; }
    // Exit code once it has ended (waits up to 20 s), -1 when it did not end.
    int exitCode()
    {
        if (!m_process || !m_process->waitForFinished(20000))
            return -1;
        output();
        return m_process->exitCode();
    }

    void stop()
    {
        if (!m_process)
            return;
        output();
        if (m_owned) {
            if (m_process->state() != QProcess::NotRunning) {
                m_process->kill();
                m_process->waitForFinished(10000);
            }
            delete m_process;
        } else if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(10000);
        }
        m_process = nullptr;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QProcess* m_process = nullptr;
    bool m_owned = false;
    QByteArray m_output;
};

} // namespace CamSimTest

#endif // CAMSIMTEST_H
