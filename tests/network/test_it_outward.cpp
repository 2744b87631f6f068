// The installed program's outward services on the board simulator with two file cameras: the
// HTTP JSON API asked with curl after real cycles and its push to a subscriber, the Modbus TCP
// registers asked with pymodbus (reads, the counter reset, the exceptions, split and merged
// frames), and hostile peers on both ports. Runs in network namespaces of its own (ports 502 and
// 10100 are fixed; 502 binds there without root).

#include "cycle/installedcycle.h"
#include "httppeer.h"
#include "netnamespace.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "testmain.h"

#include <QApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

const char* kApi = "http://127.0.0.1:10100";
const quint16 kModbusPort = 502;
const quint16 kApiPort = 10100;

class InstalledOutward : public InstalledCycle
{
protected:
    // Runs program with args and returns its standard output; empty when it failed.
    static QByteArray run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(kMomentMs) || !p.waitForFinished(2 * kMomentMs) || p.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            p.kill();
            p.waitForFinished(5000);
            return QByteArray();
        }
        return p.readAllStandardOutput();
    }

    // curl's arguments to ask a route, waiting at most seconds.
    static QStringList curlArgs(const QString& route, const QByteArray& body, int seconds)
    {
        return {"-s", "--noproxy", "*", "--max-time", QString::number(seconds), "-X", "POST", "-A", "it-task", "-H",
                "Content-Type: application/json", "--data-binary", QString::fromUtf8(body), QString(kApi) + route};
    }

    // The JSON answer of a route, asked with curl, which waits for it as long as a test waits for a
    // moment of the program.
    static QJsonObject curl(const QString& route, const QByteArray& body = "{}")
    {
        return QJsonDocument::fromJson(run("curl", curlArgs(route, body, kMomentMs / 1000))).object();
    }

    // One look at whether the API took what reached it of a flood of connections: it stopped
    // accepting at its cap of sessions, or it answered ask, a request that came after them
    // (started again whenever it ended without an answer).
    bool apiTookTheFlood(QProcess& ask) const
    {
        if (programLog().contains(QString("server port %1 stops accepting").arg(kApiPort)))
            return true;
        if (ask.state() != QProcess::NotRunning)
            return false;
        if (QJsonDocument::fromJson(ask.readAllStandardOutput()).object().value("code").toInt(-1) == 0)
            return true;
        ask.start("curl", curlArgs("/v18/http/get_product_infos", "{}", 5));
        return false;
    }

    // One JSON line per command of the Modbus peer (tests/network/modbuspeer.py).
    static QList<QJsonObject> modbus(const QStringList& commands)
    {
        const QByteArray out = run("/usr/bin/python3", QStringList{MOULDMON_SOURCE_DIR "/tests/network/modbuspeer.py",
                                                                   "127.0.0.1", QString::number(kModbusPort)} +
                                                           commands);
        QList<QJsonObject> answers;
        for (const QByteArray& line : out.split('\n'))
            if (!line.trimmed().isEmpty())
                answers << QJsonDocument::fromJson(line).object();
        return answers;
    }

    static QJsonArray registers(std::initializer_list<int> values)
    {
        QJsonArray a;
        for (int v : values)
            a.append(v);
        return a;
    }

    // Resident memory of the program in kB.
    qint64 rssKb() const
    {
        const QByteArray status = readFile(QString("/proc/%1/status").arg(program.processId()));
        for (const QByteArray& line : status.split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }

    bool startWithRois()
    {
        configure([](WizardPara&) {});
        addRois();
        return start();
    }
};

TEST_F(InstalledOutward, RoutesAndPushFollowRealCycles)
{
    ASSERT_TRUE(startWithRois());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";

    // Before the first detection: an empty record.
    ASSERT_TRUE(SimBoard::waitFor([] { return curl("/v18/http/get_last_detectinfo").value("code").toInt(-1) == 0; }, kMomentMs));
    EXPECT_EQ(curl("/v18/http/get_last_detectinfo").value("result"), QJsonValue(QJsonObject()));

    httppeer::Subscriber sub;
    sub.answer = R"({"code":0,"msg":"OK","result":{"recv_time":1,"analysis_time":1}})";
    const QByteArray subscription =
        QString(R"({"subscriber":[{"subscriber_ip":"127.0.0.1","subscriber_port":%1}]})").arg(sub.port()).toUtf8();
    const QJsonObject registered = curl("/v18/http/subscriber_detectinfo", subscription);
    EXPECT_EQ(registered.value("code").toInt(-1), 0);
    EXPECT_EQ(registered.value("result"), QJsonValue(QJsonObject()));
    EXPECT_EQ(curl("/v18/http/subscriber_detectinfo", R"({"subscriber":[{"subscriber_ip":"example.com","subscriber_port":80}]})")
                  .value("code").toInt(-1), 404);

    // One good cycle: product (point 0) and mould (point 1), each pushed.
    openMould();
    ASSERT_TRUE(httppeer::waitFor([&] { return sub.received.size() >= 2; }, kMomentMs));
    const QJsonObject pushed = sub.received.at(1).json();
    EXPECT_EQ(sub.received.at(1).startLine(), "POST /v18/http/subscriber_detectinfo HTTP/1.1");
    EXPECT_EQ(sub.received.at(0).json().value("detect_index").toInt(-1), 0);
    EXPECT_EQ(pushed.value("detect_index").toInt(-1), 1);
    EXPECT_EQ(pushed.value("result"), QJsonValue(true));

    const QJsonObject last = curl("/v18/http/get_last_detectinfo").value("result").toObject();
    EXPECT_EQ(last, pushed);
    EXPECT_EQ(last.value("camera_count").toInt(), cameras());
    const QJsonArray groups = last.value("last_result").toArray();
    ASSERT_EQ(groups.size(), cameras());
    for (int c = 0; c < groups.size(); ++c) {
        const QJsonObject g = groups.at(c).toObject();
        EXPECT_EQ(g.value("camera_index").toInt(-1), c);
        EXPECT_EQ(g.value("camera_detect").toInt(-1), 1);
        EXPECT_EQ(g.value("camera_result"), QJsonValue(true));
        EXPECT_EQ(g.value("rois").toArray().size(), 1);
    }

    // The counters after the cycle.
    QJsonObject info;
    ASSERT_TRUE(SimBoard::waitFor(
        [&] {
            info = curl("/v18/http/get_product_infos").value("result").toObject();
            return info.value("detect_all").toInt() == 1;
        },
        kMomentMs));
    EXPECT_EQ(info.value("camera_count").toInt(), cameras());
    EXPECT_EQ(info.value("run_status").toInt(), 1);
    EXPECT_EQ(info.value("detect_status").toInt(), 0);
    EXPECT_EQ(info.value("detect_ng").toInt(), 0);
    EXPECT_EQ(info.value("detect_all_detail").toArray().size(), cameras());
    EXPECT_EQ(info.value("detect_ng_detail").toArray().size(), cameras());
    EXPECT_GE(info.value("detect_all_detail").toArray().at(0).toInt(), 1);

    // The subscriber is in the file of the application directory.
    QSettings file(app.file("vez_net/workspace/subscriber.ini"), QSettings::IniFormat);
    EXPECT_TRUE(file.value("subscriber_groups").toMap().contains(QString("127.0.0.1:%1").arg(sub.port())));
    EXPECT_EQ(curl("/v18/http/nothing").value("code").toInt(-1), 404);
}

// The words of a command as a POSIX shell splits them (blanks; single and double quotes).
QStringList shellWords(const QString& command)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar ch : command) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                word += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            inWord = true;
        } else if (ch.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// Every curl command README.md shows, run as it stands (with a time limit), is answered.
TEST_F(InstalledOutward, ReadmeExamplesAnswer)
{
    ASSERT_TRUE(startWithRois());
    const QString readme = QString::fromUtf8(readFile(MOULDMON_SOURCE_DIR "/README.md"));
    QStringList commands;
    const QRegularExpression shown("`(curl [^`]+)`");
    for (auto it = shown.globalMatch(readme); it.hasNext();)
        commands << it.next().captured(1);
    ASSERT_FALSE(commands.isEmpty());
    for (const QString& command : commands) {
        QStringList args = shellWords(command).mid(1);
        ASSERT_TRUE(SimBoard::waitFor(
            [&] {
                QProcess p;
                p.start("curl", QStringList{"-s", "--noproxy", "*", "--max-time", "10"} + args);
                p.waitForFinished(20000);
                return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("code").toInt(-1) == 0;
            },
            kMomentMs))
            << command.toStdString();
    }
}

TEST_F(InstalledOutward, ModbusRegistersResetAndExceptions)
{
    ASSERT_TRUE(startWithRois());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";

    // A good cycle: running, no alarm, both points counted.
    openMould();
    QList<QJsonObject> a;
    const AllOf<>::Part answered{"one answer to a read of registers 0-3", [&] {
                                     a = modbus({"read", "0", "4"});
                                     return a.size() == 1;
                                 }};
    const AllOf<> counted{answered, WAIT_PART(a[0].value("registers").toArray() == registers({1, 0, 2, 0}))};
    ASSERT_TRUE(SimBoard::waitFor(counted, kMomentMs))
        << counted << "\n" << QJsonDocument(a.value(0)).toJson().constData();

    // A defective product: the NG alarm stop at point 0, one NG more.
    frame(0, true);
    openMould();
    const AllOf<> stopped{answered, WAIT_PART(a[0].value("registers").toArray().size() == 4),
                          WAIT_PART(a[0].value("registers").toArray().at(3).toInt() >= 1)};
    ASSERT_TRUE(SimBoard::waitFor(stopped, kMomentMs))
        << stopped << "\n" << QJsonDocument(a.value(0)).toJson().constData();
    const QJsonArray hr = a[0].value("registers").toArray();
    const int run = hr.at(0).toInt();
    EXPECT_EQ(hr.at(1).toInt(), 1); // NG alarm stop at point 0
    EXPECT_EQ(hr.at(2).toInt(), 3); // detections of the busiest camera
    const int ng = hr.at(3).toInt();

    a = modbus({"read", "3", "3", "read", "0", "0", "input", "0", "1", "read", "0", "126", "read", "65535", "2",
                "write", "65535", "0", "0", "write", "4", "1", "read", "0", "4"});
    ASSERT_EQ(a.size(), 8);
    EXPECT_EQ(a[0].value("registers").toArray(), registers({ng, 0, 0}));
    EXPECT_EQ(a[1].value("registers").toArray(), QJsonArray());
    EXPECT_EQ(a[2].value("exception").toInt(), 1);
    EXPECT_EQ(a[3].value("exception").toInt(), 3);
    EXPECT_EQ(a[4].value("exception").toInt(), 2);
    EXPECT_EQ(a[5].value("exception").toInt(), 2);
    EXPECT_EQ(a[6].value("written"), QJsonValue(true));
    // The reset clears the detection counts and saves them; the NG count over all cameras stays.
    EXPECT_EQ(a[7].value("registers").toArray(), registers({run, 1, 0, ng}));
    QSettings counts(app.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    EXPECT_EQ(counts.value("list_allnum").toList().value(0).toInt(), 0);

    // Frames no client library sends: a byte count that does not match the quantity, a write of
    // 2 to register 4 (sent back as it came, nothing reset), a frame split over two writes, two
    // frames in one write, a frame of another protocol id (passed over) before a good one.
    auto words = [](std::initializer_list<int> values) {
        QString text;
        for (int v : values)
            text += QString("%1").arg(v, 4, 16, QChar('0'));
        return text;
    };
    a = modbus({"raw", "0001 0000 0009 01 10 0004 0002 02 0001", "9",
                "raw", "0002 0000 0009 01 10 0004 0001 02 0002", "15",
                "raw", "0003 0000 0006 01|03 0000 0004", "17",
                "raw", "0004 0000 0006 01 03 0003 0001 0005 0000 0006 01 03 0001 0001", "22",
                "raw", "0006 0001 0006 01 03 0000 0001 0007 0000 0006 01 03 0000 0001", "11"});
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[0].value("reply").toString(), "000100000003019003");
    EXPECT_EQ(a[1].value("reply").toString(), "000200000009011000040001020002");
    EXPECT_EQ(a[2].value("reply").toString(), "00030000000b010308" + words({run, 1, 0, ng}));
    EXPECT_EQ(a[3].value("reply").toString(), "000400000005010302" + words({ng}) + "000500000005010302" + words({1}));
    EXPECT_EQ(a[4].value("reply").toString(), "000700000005010302" + words({run}));
}

TEST_F(InstalledOutward, HostilePeersLeaveBothPortsAnswering)
{
    ASSERT_TRUE(startWithRois());
    ASSERT_TRUE(SimBoard::waitFor([] { return curl("/v18/http/get_product_infos").value("code").toInt(-1) == 0; }, kMomentMs));
    ASSERT_EQ(modbus({"read", "0", "1"}).value(0).value("registers").toArray().size(), 1);
    const qint64 before = rssKb();
    ASSERT_GT(before, 0);
    const auto apiAnswers = [] { return curl("/v18/http/get_product_infos").value("code").toInt(-1) == 0; };
    const auto modbusAnswers = [] {
        return modbus({"read", "0", "1"}).value(0).value("registers").toArray().size() == 1;
    };

    for (const quint16 port : {kApiPort, kModbusPort}) {
        // An endless header, a huge announced body, 128 MB of junk: the peer is dropped at some
        // point, and what it sent is not kept.
        const QByteArray endlessHeader = "POST /v18/http/get_product_infos HTTP/1.1\r\nX-Long: ";
        const QByteArray hugeBody =
            "POST /v18/http/get_product_infos HTTP/1.1\r\nUser-Agent: t\r\nContent-Length: 99999999999\r\n\r\n";
        for (const QByteArray& head : {endlessHeader, hugeBody, QByteArray()}) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port);
            ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            const timeval timeout{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
            const QByteArray junk(1 << 20, 'x');
            for (int mb = 0; mb < 128; ++mb)
                if (::send(fd, junk.constData(), size_t(junk.size()), MSG_NOSIGNAL) <= 0)
                    break;
            ::close(fd);
        }

        // 2,000 connections at once, left open until the program took what reached it of them:
        // the Modbus port answers a request that came after them (a new connection closes the one
        // quiet the longest), the API stops accepting at its cap of sessions until some end.
        std::vector<int> many;
        for (int i = 0; i < 2000; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            many.push_back(fd);
        }
        QProcess ask;
        EXPECT_TRUE(SimBoard::waitFor([&] { return port == kModbusPort ? modbusAnswers() : apiTookTheFlood(ask); }, kMomentMs))
            << port;
        for (const int fd : many)
            ::close(fd);
        EXPECT_EQ(program.state(), QProcess::Running) << port;
    }

    // Both ports answer again, and the program has not grown by 100 MB.
    EXPECT_TRUE(SimBoard::waitFor(apiAnswers, kMomentMs));
    EXPECT_TRUE(SimBoard::waitFor(modbusAnswers, kMomentMs));
    const qint64 after = rssKb();
    std::printf("resident memory of the program: %lld kB before, %lld kB after the hostile peers\n",
                static_cast<long long>(before), static_cast<long long>(after));
    EXPECT_LT(after - before, 100 * 1024) << before << " kB before, " << after << " kB after";
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
