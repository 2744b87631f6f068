// The OK/NG picture archiver: folders, names, trimming to the limits, pairs of a re-detected NG
// picture and its OK picture, and reports only for pictures that were written.

#include "app/globals.h"
#include "cycle/savefialimagethread.h"

#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

const int kW = 32;
const int kH = 24;

class ArchiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        numCamera = 2;
        gDNum = 2;
        gPicNumNG = 3;
        gPicNumOK = 3;
        for (int c = 0; c < 8; ++c)
            for (int d = 0; d < 8; ++d) {
                gFailIndex[c][d] = 0;
                for (int s = 0; s < 2; ++s) {
                    gisSaveFail[c][d][s] = false;
                    gpFailImage[c][d][s] = nullptr;
                }
            }
        buffers.assign(2 * 2 * 2, std::vector<unsigned char>(kW * kH * 4, 0));
        for (int c = 0; c < 2; ++c)
            for (int d = 0; d < 2; ++d)
                for (int s = 0; s < 2; ++s)
                    gpFailImage[c][d][s] = buffers[(c * 2 + d) * 2 + s].data();
        archiver.setFrameSize([](int) { return QSize(kW, kH); });
        archiver.setReporter([this](const QJsonObject& info, const QString& path) {
            reports.append({info, path});
        });
    }

    void TearDown() override
    {
        for (int c = 0; c < 8; ++c)
            for (int d = 0; d < 8; ++d)
                gpFailImage[c][d][0] = gpFailImage[c][d][1] = nullptr;
    }

    // Fills a slot with a picture of one colour and marks it pending, as the cycle does.
    void put(int c, int d, int slot, unsigned char grey)
    {
        QMutexLocker lock(pMutexSaveFail);
        std::fill(buffers[(c * 2 + d) * 2 + slot].begin(), buffers[(c * 2 + d) * 2 + slot].end(), grey);
        gisSaveFail[c][d][slot] = true;
    }

    static QStringList files(int c, int d, int ok)
    {
        return QDir(SaveFialImageThread::folderPath(c, d, ok)).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    }

    int scan() { return archiver.scanOnce([this](int ms) { pauses << ms; }); }

    ScratchDir dir;
    std::vector<std::vector<unsigned char>> buffers;
    SaveFialImageThread archiver;
    QVector<QPair<QJsonObject, QString>> reports;
    QVector<int> pauses;
};

TEST_F(ArchiverTest, OkPictureGoesToOkFolderAndIsReported)
{
    put(1, 0, 1, 200);
    EXPECT_EQ(scan(), 1);
    const QStringList ok = files(1, 0, 1);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_TRUE(QFileInfo(QDir::current().filePath("alarmimage/camera2/detect1/OK/" + ok[0])).exists());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first.value("camera").toInt(), 1);
    EXPECT_EQ(reports[0].first.value("detect").toInt(), 0);
    EXPECT_EQ(reports[0].first.value("result").toInt(), 1);
    EXPECT_TRUE(QFileInfo(reports[0].second).isAbsolute());
    EXPECT_TRUE(QFile::exists(reports[0].second));
    EXPECT_FALSE(gisSaveFail[1][0][1]);
    EXPECT_EQ(pauses, QVector<int>{200});
    const QImage saved(reports[0].second);
    EXPECT_EQ(saved.size(), QSize(kW, kH));
}

TEST_F(ArchiverTest, NgPictureIsNamedAfterItsFirstFailingRoi)
{
    gFailIndex[0][1] = 2;
    put(0, 1, 0, 50);
    scan();
    const QStringList ng = files(0, 1, 0);
    ASSERT_EQ(ng.size(), 1);
    EXPECT_TRUE(ng[0].startsWith("2_" + QDate::currentDate().toString("yyyy-MM-dd") + "_"));
    EXPECT_EQ(gFailIndex[0][1], 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first.value("result").toInt(), 0);
}

TEST_F(ArchiverTest, ReDetectedPairGoesToNgFolderAndOnlyTheOkHalfIsReported)
{
    put(0, 0, 0, 50);
    put(0, 0, 1, 200);
    EXPECT_EQ(scan(), 2);
    EXPECT_TRUE(files(0, 0, 1).isEmpty());
    // Both written within the same second: the later one may replace the earlier file.
    EXPECT_GE(files(0, 0, 0).size(), 1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first.value("result").toInt(), 1);
    EXPECT_EQ(pauses, (QVector<int>{1000, 200}));
}

TEST_F(ArchiverTest, FolderIsTrimmedToItsLimit)
{
    const QString folder = SaveFialImageThread::folderPath(1, 1, 0);
    QDir().mkpath(folder);
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 3; ++i) {
        const QString path = QString("%1/old%2.jpg").arg(folder).arg(i);
        ASSERT_TRUE(writeFile(path, "x"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime));
    }
    put(1, 1, 0, 80);
    scan();
    const QStringList left = files(1, 1, 0);
    EXPECT_EQ(left.size(), 3);
    EXPECT_FALSE(left.contains("old0.jpg"));  // the oldest
    EXPECT_TRUE(left.contains("old1.jpg"));
    EXPECT_TRUE(left.contains("old2.jpg"));
}

TEST_F(ArchiverTest, FailedSaveIsNotReported)
{
    // A file where the folder should be makes the folder impossible.
    QDir().mkpath("alarmimage/camera1/detect1");
    ASSERT_TRUE(writeFile(QDir::current().filePath("alarmimage/camera1/detect1/NG"), "not a folder"));
    put(0, 0, 0, 50);
    EXPECT_EQ(scan(), 0);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(gisSaveFail[0][0][0]);
}

TEST_F(ArchiverTest, KindWithZeroLimitIsNotKept)
{
    gPicNumOK = 0;
    put(0, 0, 1, 200);
    EXPECT_EQ(scan(), 0);
    EXPECT_TRUE(files(0, 0, 1).isEmpty());
    EXPECT_FALSE(gisSaveFail[0][0][1]);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ArchiverTest, ThreadArchivesPendingPictures)
{
    archiver.start();
    put(1, 1, 1, 120);
    QDeadlineTimer deadline(10000);
    while (files(1, 1, 1).isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(files(1, 1, 1).size(), 1);
    archiver.requestInterruption();
    archiver.wait();
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
