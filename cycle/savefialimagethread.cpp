/*
 * A loop in run() scans the shared picture slots and passes each pending one to archive, which
 * copies the pixels and clears the pending flag under pMutexSaveFail, then does the slow file work
 * with the mutex released. Slot 0 holds the NG picture and slot 1 the OK picture of a camera and
 * point; both pending together form a re-detected pair, which shares a folder and an index.
 */
#include "cycle/savefialimagethread.h"

#include "app/globals.h"
#include "network/network.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>

SaveFialImageThread* gpSaveFialImageThread = nullptr;

SaveFialImageThread::SaveFialImageThread(QObject* parent)
    : QThread(parent),
      m_reporter([](const QJsonObject& info, const QString& path) {
          KVN_NETMN::getInstance()->sndAlarmPicture(info, path);
      })
{
}

SaveFialImageThread::~SaveFialImageThread()
{
    // The loops test the request between cameras and in every pause, so the wait lasts at most for
    // the camera in hand.
    requestInterruption();
    wait();
    if (gpSaveFialImageThread == this)
        gpSaveFialImageThread = nullptr;
}

QString SaveFialImageThread::folderPath(int camera, int point, int ok)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(
        QString("./alarmimage/camera%1/detect%2/%3").arg(camera + 1).arg(point + 1).arg(ok ? "OK" : "NG")));
}

void SaveFialImageThread::run()
{
    // Pauses end early when the thread is asked to stop.
    const Pause pause = [this](int ms) {
        // Sleeps in slices of at most 50 ms: 120 becomes 50, 50 and 20.
        for (int left = ms; left > 0 && !isInterruptionRequested(); left -= 50)
            msleep(left < 50 ? left : 50);
    };
    while (!isInterruptionRequested()) {
        scanOnce(pause);
        pause(100);
    }
}

int SaveFialImageThread::scanOnce(const Pause& pause)
{
    int written = 0;
    const int cameras = qBound(0, numCamera, 8);
    const int points = qBound(0, gDNum, 8);
    for (int c = 0; c < cameras && !isInterruptionRequested(); ++c) {
        for (int d = 0; d < points; ++d) {
            bool ng;
            bool ok;
            int idx;
            {
                // Both flags and the index are read together before either slot is archived,
                // because archive clears the flags and slot 1 must still know that an NG came with
                // it.
                QMutexLocker lock(pMutexSaveFail);
                ng = gisSaveFail[c][d][0];
                ok = gisSaveFail[c][d][1];
                idx = gFailIndex[c][d];
            }
            for (int k = 0; k < 2; ++k) {
                bool pending;
                {
                    QMutexLocker lock(pMutexSaveFail);
                    // Read afresh, so a picture that became pending while slot 0 was written is
                    // taken in this scan.
                    pending = gisSaveFail[c][d][k];
                }
                if (pending && archive(c, d, k, ng, ok, idx, pause))
                    ++written;
            }
            if (ng) {
                QMutexLocker lock(pMutexSaveFail);
                // Reset only after both slots, so that the two files of a pair carry the same
                // number.
                gFailIndex[c][d] = 0;
            }
        }
    }
    return written;
}

bool SaveFialImageThread::archive(int camera, int point, int slot, bool pairNg, bool pairOk, int failIndex,
                                  const Pause& pause)
{
    const QSize size = m_frameSize ? m_frameSize(camera) : QSize();
    QImage image;
    if (size.width() > 0 && size.height() > 0)
        image = QImage(size, QImage::Format_RGB32);
    {
        QMutexLocker lock(pMutexSaveFail);
        const unsigned char* data = gpFailImage[camera][point][slot];
        if (data && !image.isNull()) {
            // The slot holds rows of width * 4 bytes without padding, matching the 32-bit image
            // format.
            const int rowBytes = size.width() * 4;
            for (int y = 0; y < size.height(); ++y)
                memcpy(image.scanLine(y), data + qsizetype(y) * rowBytes, size_t(rowBytes));
        }
        // Cleared even when nothing could be copied, or the slot would be tried again in every
        // scan. A failed write is not retried either.
        gisSaveFail[camera][point][slot] = false;
        if (!data)
            image = QImage();
    }

    // An OK picture that belongs to an NG picture (re-detected OK) goes with it to the NG folder.
    const bool okKind = slot == 1 && !pairNg;
    const int limit = okKind ? gPicNumOK : gPicNumNG;
    if (image.isNull() || limit < 1) {
        // No picture in the slot, or that kind of picture is not kept.
        if (image.isNull())
            qWarning("picture of camera %d point %d has no frame and is not archived", camera + 1, point + 1);
        return false;
    }

    const QString folder = folderPath(camera, point, okKind ? 1 : 0);
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        qWarning("picture folder %s cannot be created", qUtf8Printable(folder));

    // Keep limit-1 pictures before the new one, the newest ones.
    const QFileInfoList entries = dir.entryInfoList({"*.jpg"}, QDir::Files, QDir::Time);
    // The list runs from newest to oldest. With a limit of 3 and five files, entries 2, 3 and 4
    // go, and the new picture makes three again.
    for (int i = limit - 1; i < entries.size(); ++i) {
        if (!QFile::remove(entries[i].absoluteFilePath()))
            qWarning("old picture %s cannot be removed", qUtf8Printable(entries[i].absoluteFilePath()));
    }

    QString name = QDateTime::currentDateTime().toString("yyyy-MM-dd_hh.mm.ss");
    if (failIndex > 0)
        name = QString("%1_%2").arg(failIndex).arg(name);
    const QString path = QString("%1/%2.jpg").arg(dir.absolutePath(), name);
    const bool saved = image.save(path);

    // The NG half of a re-detected pair is archived but not reported.
    const bool pairFirst = slot == 0 && pairNg && pairOk;
    if (!saved) {
        qWarning("picture %s cannot be written", qUtf8Printable(path));
    } else if (!pairFirst && m_reporter) {
        QJsonObject info;
        info.insert("camera", camera);
        info.insert("detect", point);
        // The OK half of a pair lies in the NG folder but is reported with result 1.
        info.insert("result", (slot == 1 && pairOk) ? 1 : (okKind ? 1 : 0));
        m_reporter(info, path);
    }
    if (pause)
        pause(pairFirst ? 1000 : 200);
    return saved;
}
