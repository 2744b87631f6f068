// The bounded log of the monitoring relay: lines go to the file until the next would pass the
// limit; then the file becomes the old file, replacing an older one, and a new one is begun.

#include "testsupport.h"

#include "app/rotatinglog.h"

#include <gtest/gtest.h>

namespace {

TEST(RotatingLog, TurnsOverAtTheLimitAndKeepsOneOldFile)
{
    ScratchDir dir;
    const QString path = dir.file("relay.log");
    const QString old = RotatingLog::oldFileName(path);
    ASSERT_EQ(old, path + ".1");
    ASSERT_TRUE(writeFile(path, "earlier run\n")); // 12 bytes, kept on open
    RotatingLog log(path, 30);
    ASSERT_TRUE(log.open());
    const struct {
        QByteArray line;
        QByteArray current, previous; // the two files after the line
    } cases[] = {
        {"aaaaaaaa", "earlier run\naaaaaaaa\n", ""},                     // 21 bytes
        {"bbbbbbbb", "earlier run\naaaaaaaa\nbbbbbbbb\n", ""},           // 30: exactly the limit
        {"c", "c\n", "earlier run\naaaaaaaa\nbbbbbbbb\n"},              // 32 would pass it
        {"dddddddddddddddddddddddddd", "c\ndddddddddddddddddddddddddd\n", "earlier run\naaaaaaaa\nbbbbbbbb\n"},
        {"e", "e\n", "c\ndddddddddddddddddddddddddd\n"},                // the older old file goes
        {QByteArray(40, 'f'), QByteArray(40, 'f') + '\n', "e\n"},       // a line past the limit alone
        {"g", "g\n", QByteArray(40, 'f') + '\n'},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(log.write(c.line)) << c.line.constData();
        EXPECT_EQ(readFile(path), c.current) << c.line.constData();
        EXPECT_EQ(readFile(old), c.previous) << c.line.constData();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
