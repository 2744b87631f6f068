// The crash report writer that glog's crash handler calls: it must not allocate (the crash may
// have interrupted malloc, whose lock it would then wait for forever), and the report must reach
// the log files that the next start keeps, marking the run as one with errors.

#include "app/logmanager.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};

} // namespace

// Every operator new of the process is counted while gCounting is set.
void* operator new(std::size_t size)
{
    if (gCounting)
        ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

const QString kLog = "vez_net/workspace/log/";

QByteArray filesText(const QString& pattern)
{
    QByteArray text;
    for (const QString& f : QDir(kLog).entryList({pattern}, QDir::Files))
        text += readFile(kLog + f);
    return text;
}

TEST(CrashReport, WrittenWithoutAllocatingAndKeptByTheNextStart)
{
    ScratchDir dir;
    int argc = 1;
    char name[] = "test_crashreport";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LogManager manager(nullptr);
    qInfo("running");
    google::FlushLogFiles(google::GLOG_INFO);
    ASSERT_TRUE(filesText("ERROR_*").isEmpty()) << "no error logged yet";

    const char report[] = "*** SIGSEGV received at time=1 ***\nPC: @ 0x0 (unknown)\n";
    gAllocations = 0;
    gCounting = true;
    SignalHandle(report, int(sizeof report - 1));
    SignalHandle(report, int(sizeof report - 1));
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);

    EXPECT_TRUE(filesText("LOG_*").contains(report));
    EXPECT_TRUE(filesText("ERROR_*").contains(report));
    qInstallMessageHandler(nullptr);

    // The next start keeps the run's INFO file, named as a run with errors, report included.
    LogManager::clearup_cachelogfile();
    const QStringList kept = QDir(kLog).entryList({"1_ERROR_*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << QDir(kLog).entryList().join(' ').toStdString();
    EXPECT_TRUE(readFile(kLog + kept[0]).contains(report));
}

} // namespace
