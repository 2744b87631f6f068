#ifndef INSTALLEDCYCLE_H
#define INSTALLEDCYCLE_H

// The installed program on the board simulator with two file cameras: parameters, frames with and
// without a defect, templates and ROIs, the output word on the wire. Shared by the tests that run
// moulding cycles of the installed program.

#include "defectscene.h"
#include "installedsetup.h"
#include "simboard.h"
#include "testsupport.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "vision/cammersingleton.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

enum Out { Clamp = 1, Eject = 2, Alarm = 4, Reserve = 8 };
constexpr int kW = defectscene::kW;
constexpr int kH = defectscene::kH;

// A value the program keeps in count.ini (a list as its items), as the file's text has it now.
// Read from the text each time: the toolkit's settings keep a file they read once, and a later
// version written soon after can go unseen.
inline QStringList countsOnDisk(const ScratchAppDir& app, const QString& key)
{
    const QString text = QString::fromUtf8(readFile(app.file("vez_net/workspace/count.ini")));
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        QStringList items = line.mid(prefix.size()).split(QLatin1Char(','));
        for (QString& item : items)
            item = item.trimmed();
        return items;
    }
    return {};
}

// Cycles judged since the start, as the program keeps them for a camera (camera 1 unless said).
inline int cyclesCounted(const ScratchAppDir& app, int camera = 0)
{
    const QStringList all = countsOnDisk(app, QStringLiteral("list_allcyclenum"));
    return all.size() <= camera ? -1 : all[camera].toInt();
}

// Words that release the clamp.
inline bool releases(const QVector<int>& words)
{
    return std::any_of(words.begin(), words.end(), [](int w) { return (w & Clamp) == 0; });
}

// What the program logged so far (its log files, each once).
inline QString programLog(const ScratchAppDir& app)
{
    QString text;
    const QDir folder(app.file("vez_net/workspace/log"));
    for (const QString& f : folder.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name))
        text += QString::fromUtf8(readFile(folder.filePath(f)));
    return text;
}

// A line of the program's log: the time its clock gave the line (milliseconds since midnight, going
// on past midnight) and its message.
struct LoggedLine
{
    qint64 ms = -1;
    QString text;
};

// The lines of the program's log of every level, in the order it logged them.
inline QVector<LoggedLine> programLines(const ScratchAppDir& app)
{
    // glog's head: the level, the date, "hh:mm:ss.uuuuuu", the thread, "file:line] ".
    static const QRegularExpression head(
        QStringLiteral("^[IWEF]\\d+ (\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{6})[^\\]]*\\] ?(.*)$"));
    QVector<LoggedLine> lines;
    const QDir folder(app.file("vez_net/workspace/log"));
    for (const QString& f : folder.entryList({"LOG_*"}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        for (const QString& line : QString::fromUtf8(readFile(folder.filePath(f))).split('\n')) {
            const QRegularExpressionMatch m = head.match(line);
            if (!m.hasMatch())
                continue;
            qint64 ms = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong())
                            * 1000
                        + m.captured(4).toLongLong() / 1000;
            if (!lines.isEmpty() && ms + 12 * 3600 * 1000 < lines.last().ms)
                ms += 24 * 3600 * 1000;
            lines.append({ms, m.captured(5).trimmed()});
        }
    }
    return lines;
}

// The messages of lines from index from on, each after its time in ms from the first, for a
// failure message; the reads of the inputs only where inputs other than 7 (the tests' mark of a
// pass) changed.
inline std::string linesFrom(const QVector<LoggedLine>& lines, int from)
{
    static const QRegularExpression read(QStringLiteral("^inputs read: 0x([0-9a-f]+)"));
    std::string text;
    const int first = std::max(from, 0);
    int shown = -1;
    for (int i = first; i < lines.size(); ++i) {
        if (const QRegularExpressionMatch m = read.match(lines[i].text); m.hasMatch()) {
            const int inputs = m.captured(1).toInt(nullptr, 16) & ~0x80;
            if (inputs == shown)
                continue;
            shown = inputs;
        }
        text += "\n  +" + std::to_string(lines[i].ms - lines[first].ms) + " ms " + lines[i].text.toStdString();
    }
    return text;
}

// The index of the first of lines from index from on whose message contains text; -1 when none.
inline int lineWith(const QVector<LoggedLine>& lines, const QString& text, int from = 0)
{
    for (int i = std::max(from, 0); i < lines.size(); ++i)
        if (lines[i].text.contains(text))
            return i;
    return -1;
}

// Waits up to ms for a line of the program's log from index from on that contains text, or for
// stop (when given) to hold; lines keeps the log as last read. The line's index, -1 when none came.
template <typename Stop = bool (*)()>
int waitForLine(const ScratchAppDir& app, QVector<LoggedLine>& lines, const QString& text, int from, int ms,
                Stop stop = [] { return false; })
{
    int at = -1;
    SimBoard::waitFor(
        [&] {
            lines = programLines(app);
            at = lineWith(lines, text, from);
            return at >= 0 || stop();
        },
        ms);
    return at;
}

// What the lines of log that match line captured, in order.
inline QStringList logged(const QString& log, const QRegularExpression& line)
{
    QStringList captured;
    QRegularExpressionMatchIterator it = line.globalMatch(log);
    while (it.hasNext())
        captured << it.next().captured(1).trimmed();
    return captured;
}

// What holds the clamp, as the program last logged it, with the causes it gives in parentheses
// ("cycle (mould NG, camera 1 point Mold), cameras (camera 2 lost)"); empty before it logged any.
inline QString clampHoldsLogged(const ScratchAppDir& app)
{
    static const QRegularExpression line(QStringLiteral("clamp holds: ([^\\r\\n]*)"));
    const QStringList holds = logged(programLog(app), line);
    return holds.isEmpty() ? QString() : holds.last();
}

// The names of what holds the clamp, as the program last logged them ("cycle, cameras", "none");
// empty before it logged any.
inline QString clampHolds(const ScratchAppDir& app)
{
    static const QRegularExpression causes(QStringLiteral("\\s*\\([^()]*\\)"));
    return clampHoldsLogged(app).remove(causes);
}

class InstalledCycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.ok()) << "installed application directory missing";
        for (int c = 0; c < 2; ++c)
            frame(c, false);
    }

    QString camFolder(int c) const { return app.file(QString("cams/FILECAM-000%1").arg(c + 1)); }

    // A defective frame has a large dark area over the left part.
    void frame(int c, bool defect) { ASSERT_TRUE(defectscene::writeFrame(camFolder(c), defect)); }
    // A triggered camera: a picture when it opens, then one only while its trigger is on (off, its
    // rate makes the next picture due in a quarter of an hour).
    bool triggerOff(int c) { return writeFile(camFolder(c) + "/fps", "0.001"); }
    bool triggerOn(int c) { return QFile::remove(camFolder(c) + "/fps"); }
    // One trigger of camera c, its trigger off: true once the camera took its one picture.
    ::testing::AssertionResult triggerOnce(int c) { return triggerOnce({c}); }
    // One trigger of each of the cameras together, their triggers off: true once each took its one
    // picture (the program grabbed it).
    ::testing::AssertionResult triggerOnce(std::initializer_list<int> cams)
    {
        for (int c : cams)
            if (!writeFile(camFolder(c) + "/trigger", ""))
                return ::testing::AssertionFailure() << "no trigger file for camera " << c + 1;
        for (int c : cams)
            if (!SimBoard::waitFor([&] { return !QFile::exists(camFolder(c) + "/trigger"); }, kMomentMs))
                return ::testing::AssertionFailure() << "camera " << c + 1 << " took no picture of its trigger";
        return ::testing::AssertionSuccess();
    }

    // Templates (the good frame) and one spot ROI on the left part of points 0 and 1 of the
    // first `count` cameras: a good frame is OK, a defective one NG.
    void addRois(int count = 2)
    {
        ASSERT_TRUE(defectscene::addSpotRois(app.path(), count));
    }

    static QStringList jpgs(const QString& folder) { return QDir(folder).entryList({"*.jpg"}, QDir::Files); }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning)
            stop();
    }

    // Standard machine, product and mould detection with delays of 0.5 s and 1.0 s after the
    // mould-open edge, level outputs, nothing else switched on.
    void configure(const std::function<void(WizardPara&)>& extra)
    {
        inversion = setParameters(app.path(), [&](WizardPara& p) {
            plainMachine(p);
            p.trigInDelay[0] = 5;
            p.trigInDelay[1] = 5;
            p.minSpot = 1;
            p.okPicNum = 5;
            p.ngPicNum = 5;
            extra(p);
        });
    }

    // Starts the program; its output goes to the test's own unless mode says otherwise. True
    // once the start has settled: its first pass lifted the start's hold (the holds it logged
    // last, during the start, no longer name it) and the board carries the released word, so a
    // test's index of the board's words begins after the release. The word alone tells the
    // release from a new board's word before the program wrote any only while the wiring inverts
    // some output (as it does outputs 4 to 7 of the standard machine); the log tells it on any.
    ::testing::AssertionResult start(QProcess::ProcessChannelMode mode = QProcess::ForwardedChannels)
    {
        ::testing::AssertionResult launched = ::testing::AssertionSuccess();
        return inOrder({{"the program's start", [&] { return bool(launched = launch(mode)); }},
                        {"its first pass lifted the start's hold",
                         [&] {
                             return SimBoard::waitFor(
                                 [&] {
                                     const QString holds = clampHolds(app);
                                     return !holds.isEmpty() && !holds.split(", ").contains("start");
                                 },
                                 kMomentMs);
                         }},
                        {"the detection start's word on the board", [&] { return waitWord(0, kMomentMs); }}},
                       launched);
    }

    // Starts the program on a new board simulator and waits until it has sent its start
    // notification.
    ::testing::AssertionResult launch(QProcess::ProcessChannelMode mode = QProcess::ForwardedChannels)
    {
        newBoard();
        return inOrder({{"the program runs on a new board", [&] { return startProgram(mode); }},
                        {"its start notification",
                         [&] { return SimBoard::waitFor([&] { return started(); }, kMomentMs); }}});
    }

    // Takes the steps one after the other until one fails; the failure names that step, followed
    // by what the step itself said.
    static ::testing::AssertionResult inOrder(const AllOf<>& steps,
                                              const ::testing::AssertionResult& said = ::testing::AssertionSuccess())
    {
        if (steps())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << steps << (said ? "" : ": ") << said.message();
    }

    // True once the program sent its start notification (in the command log), the last step of
    // its start.
    bool started() const { return readFile(app.file("commands.log")).contains("notify-send"); }

    void newBoard() { board = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim")); }

    // Starts the program on the board simulator there is; true once it runs.
    bool startProgram(QProcess::ProcessChannelMode mode = QProcess::ForwardedChannels)
    {
        if (!board || board->path().isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        env.insert("MOULDMON_TTY", board->path());
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(app.path());
        program.setProcessChannelMode(mode);
        program.start(app.file("mouldmon"), QStringList());
        return program.waitForStarted(kMomentMs);
    }

    // Starts the program while another program holds its parameters (lock), on a new board that
    // a monitor killed after a good verdict left with the clamp released; heldFrom is the index
    // of the board's first event of the start. The command log is this start's.
    void startBehindHeldParameters()
    {
        QFile::remove(app.file("commands.log"));
        newBoard();
        ASSERT_TRUE(board->leaveOutputs(inversion));
        heldFrom = board->events().size();
        lock = std::make_unique<LockHolder>(app.file("PARAM.db"), -1);
        ASSERT_TRUE(lock->ok);
        ASSERT_TRUE(startProgram());
    }

    // Lets go of the parameters before the start stops waiting: it runs on them, and detection
    // releases the clamp.
    void letGoOfTheParameters()
    {
        lock->release();
        ASSERT_TRUE(SimBoard::waitFor([&] { return started(); }, kMomentMs));
        EXPECT_TRUE(waitWord(0, kMomentMs)) << "the stored parameters are in force";
    }

    // Ends the program as a service stop does.
    void stop()
    {
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Cameras of the running program; without camera views no detection point ever starts and
    // clamping simply stays prohibited, so the cycles below need them.
    int cameras() const
    {
        return QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object().value("camcount").toInt(0);
    }

    // The board's output word as the program sees it (contact inversions taken out).
    int word()
    {
        int out = -1;
        if (!board->state(nullptr, &out))
            return -1;
        return (out ^ inversion) & 0xFF;
    }

    bool waitWord(int wanted, int timeoutMs)
    {
        return SimBoard::waitFor([&] { return word() == wanted; }, timeoutMs);
    }

    // A condition to wait for: camera 1 counted this many cycles, and the board's word releases
    // everything.
    AllOf<> countedAndReleased(int cycles)
    {
        return {{"cyclesCounted(app) == " + std::to_string(cycles),
                 [this, cycles] { return cyclesCounted(app) == cycles; }},
                {"word() == 0", [this] { return word() == 0; }}};
    }

    // The program polled the board on: a word its cycle set before the call is on the wire once
    // the board took this many more of its commands (the polling sends a new word in the round
    // that finds it, and again on the first reply that differs). The commands are counted from
    // the board's answer to a question asked now, which brings in all it logged before: commands
    // it took before the call, still on their way to this test, are not counted.
    ::testing::AssertionResult polledOn(int commands = 20)
    {
        return inOrder({{"the board's answer to a question", [&] { return board->state(nullptr, nullptr); }},
                        {"the board took " + std::to_string(commands) + " more commands",
                         [&] { return board->waitCommands(commands, kMomentMs); }}});
    }

    // The logical words the board took, in order, from the events since index from.
    QVector<int> wordsSince(int from) const
    {
        QVector<int> words;
        const auto& events = board->events();
        for (int i = from; i < events.size(); ++i)
            if (events[i].kind == "outputs")
                words << ((events[i].arg(0) ^ inversion) & 0xFF);
        return words;
    }

    // The board's time (seconds of its events' clock) of the first output word from event index
    // from on that which accepts; -1 before one.
    double wordTime(int from, const std::function<bool(int)>& which) const
    {
        const auto& events = board->events();
        for (int i = from; i < events.size(); ++i)
            if (events[i].kind == "outputs" && which((events[i].arg(0) ^ inversion) & 0xFF))
                return events[i].time;
        return -1;
    }

    QString programLog() const { return ::programLog(app); }

    // The program's records, read as text.
    QStringList records() const { return recordTexts(app.file("RECORD.db")); }

    // The language of the stored parameters: that of the program's records and texts.
    int storedLanguage()
    {
        int language = 0;
        setParameters(app.path(), [&](WizardPara&) { language = gLan; });
        return language;
    }

    // Waits until the program logged line or a word from event index from on released the clamp;
    // true for the line.
    bool loggedOrReleased(const QString& line, int from) const
    {
        return cameOrReleased([&] { return programLog().contains(line); }, from);
    }

    // Waits until what holds the clamp, as the program last logged it, is what wanted accepts, or
    // a word from event index from on released the clamp; true for the holds.
    bool holdsOrRelease(const std::function<bool(const QString& holds)>& wanted, int from) const
    {
        return cameOrReleased([&] { return wanted(clampHolds(app)); }, from);
    }

    // Waits until moment comes or a word from event index from on released the clamp; true for the
    // moment.
    bool cameOrReleased(const std::function<bool()>& moment, int from) const
    {
        bool came = false;
        SimBoard::waitFor(
            [&] {
                came = moment();
                return came || releases(wordsSince(from));
            },
            kMomentMs);
        return came;
    }

    // The mould opens and stays open until the program took the edge: the board's time of the
    // cycle's first word, or -1 when none came.
    double openMouldUntilTheCycleStarts(int from)
    {
        board->send("set 0 1");
        SimBoard::waitFor([&] { return !wordsSince(from).isEmpty(); }, kMomentMs);
        return wordTime(from, [](int) { return true; });
    }

    // The mould opens and stays open: true once the board took n words of the cycle from event
    // index from on.
    bool openMouldForWords(int from, int n)
    {
        board->send("set 0 1");
        return SimBoard::waitFor([&] { return wordsSince(from).size() >= n; }, kMomentMs);
    }

    // The input words the program's cycle read, in order, as it logged them.
    QVector<int> inputsRead() const
    {
        static const QRegularExpression line(QStringLiteral("inputs read: 0x([0-9a-f]+)"));
        QVector<int> words;
        for (const QString& word : logged(programLog(), line))
            words << word.toInt(nullptr, 16);
        return words;
    }

    // Input i set to level on the board and held until the program's cycle read it; false when
    // it did not within the time.
    ::testing::AssertionResult setInput(int i, bool level, int timeoutMs = kMomentMs)
    {
        board->send(QString("set %1 %2").arg(i).arg(level ? 1 : 0));
        QVector<int> words;
        const AllOf<> read{{"the cycle read its inputs",
                            [&] {
                                words = inputsRead();
                                return !words.isEmpty();
                            }},
                           {"input " + std::to_string(i) + " at " + std::to_string(level) + " in the last read",
                            [&] { return ((words.last() >> i) & 1) == int(level); }}};
        if (SimBoard::waitFor(read, timeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << read;
    }

    // The program's clock (as programLines gives it) when its cycle last logged the input word it
    // read; -1 before it did.
    qint64 inputsLastReadMs() const
    {
        const QVector<LoggedLine> lines = programLines(app);
        for (int i = lines.size() - 1; i >= 0; --i)
            if (lines[i].text.startsWith(QLatin1String("inputs read: ")))
                return lines[i].ms;
        return -1;
    }

    // A pass of the program's cycle ran from its start to its end after the call: the program read
    // input 7 (which the machines of these tests leave unused) on and then off again.
    bool aPassRan() { return setInput(7, true) && setInput(7, false); }

    // Passes of the program's cycle run until, by its own clock, it read its inputs ms or more after
    // since (a time of its log); false when a pass did not run.
    bool passesUntil(qint64 since, qint64 ms)
    {
        while (inputsLastReadMs() - since < ms)
            if (!aPassRan())
                return false;
        return true;
    }

    // The mould opens until the program's cycle read it open (so it took the edge), then closes
    // (closeMould).
    void openMould()
    {
        EXPECT_TRUE(setInput(0, true)) << "the program did not read the mould open";
        EXPECT_TRUE(closeMould());
    }

    // The mould closes for as long as a closing takes by the program's clock: it stays closed
    // until the program logged the inputs it read 200 ms or more after it read the mould closed
    // (input 7 changing meanwhile). A shorter off of the mould input is no closing to it.
    bool closeMould()
    {
        if (!setInput(0, false)) {
            ADD_FAILURE() << "the program did not read the mould closed";
            return false;
        }
        const qint64 closed = inputsLastReadMs();
        if (closed < 0) {
            ADD_FAILURE() << "no time of the program's read of the mould closed";
            return false;
        }
        if (!passesUntil(closed, 200)) {
            ADD_FAILURE() << "the program did not read input 7";
            return false;
        }
        return true;
    }

    ScratchAppDir app;
    QMap<QString, QString> extraEnv; // further environment of the program
    std::unique_ptr<SimBoard> board;
    QProcess program;
    int inversion = 0;
    std::unique_ptr<LockHolder> lock; // another program's hold on PARAM.db
    int heldFrom = 0;
};

#endif // INSTALLEDCYCLE_H
