// A replacement through a temporary file beside its target, while another program's start
// cleans up the temporary files that copies cut off by a kill left there: the copy being written
// is not taken for one of them.

#include "app/durablefile.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(DurableFile, ACleanupLeavesTheTemporaryFileOfALiveCopy)
{
    // The copy reads a pipe, so its temporary file stays open until the pipe is written and
    // closed.
    ScratchDir dir;
    const QString source = dir.file("source");
    const QString target = dir.file("PARAM.db");
    ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    std::atomic<bool> copied{false};
    std::thread copying([&] { copied = DurableFile::copy(source, target); });
    const int pipe = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    QDeadlineTimer deadline(30000);
    QStringList parts;
    while (parts.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(5);
        parts = QDir(dir.path()).entryList({".PARAM.db.part-*"}, QDir::Files | QDir::Hidden);
    }

    const QStringList removed = DurableFile::removeLeftovers(target);
    const QByteArray data("the whole copy");
    EXPECT_EQ(::write(pipe, data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(pipe);
    copying.join();

    ASSERT_EQ(parts.size(), 1) << "the copy's temporary file";
    EXPECT_TRUE(removed.isEmpty()) << qPrintable(removed.join(' '));
    EXPECT_TRUE(copied);
    EXPECT_EQ(readFile(target), data);
    EXPECT_TRUE(QDir(dir.path()).entryList({".PARAM.db.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
