// Operator journeys on the installed program, as an operator makes them: the program runs in
// English (the language stored in its PARAM.db) on the board simulator and one file camera (two
// where said), on an X server of its own at the panel's 1920 x 1080
// (Xvfb), and is driven by real X pointer and key events (xdotool). Each journey checks on the
// screen a mark that a box draws at its place (its white frame and its buttons' faces), not
// merely that the screen changed, and ends in the files: PARAM.db, RECORD.db, the exports under
// MOULDMON_USB_DIR, the commands the program recorded and the board's output word.
//
// - service login from the side bar and from the settings window, then the I/O and Advanced pages;
// - "Proc DLY" typed on the keypad, Confirm, YES: the record page and PARAM.db hold the change;
//   Confirm on an untouched window asks and records nothing;
// - the statistics export, the data export and the language question, each answered over its page;
// - the ROI editor: a rectangle drawn on the template, End Set, YES: the next cycle uses it;
// - a level-style NG alarm cleared with "Don't Detect"; a "Don't Detect" answered once its alarm
//   ended and another came; "Area Settings" logged in while the mould's alarm came: it opens
//   nothing and the alarm keeps the clamp;
// - Start Detection: its question about an opening without pictures, answered at once or after the
//   mould opened again; a start during the production-count stop; a start with a mould-stage input
//   on, on each machine type;
// - an alarm that keeps its opening whole: a two-colour product alarm's mould slot, judged once
//   "Don't Detect" resolved it; under the external trigger "Re-detected" on the opening's pictures,
//   then "Don't Detect" for all cameras;
// - in English the message box's button reads "Confirm" (matched against the toolkit's own face
//   of it), and a double tap on "End Set" over the side bar's "Resample" asks nothing.
//
// Every xdotool call has a deadline of its own; a point the pointer stands at already is pressed
// without "--sync", which would wait for a move that never comes.
// The program runs itself again in network namespaces of its own (the installed program binds
// fixed ports) and then under xvfb-run.

#include "cycle/installedcycle.h"
#include "netnamespace.h"
#include "screenshotsupport.h"
#include "testmain.h"
#include "testsupport.h"
#include "xvfbrun.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "widgets/colorbutton.h"
#include "widgets/editbox.h"
#include "widgets/editparam.h"
#include "widgets/warnbox.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace {

QString text(int id)
{
    return gaLanStr[id][1];
}

// ---------------------------------------------------------------- the screen

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

// The boxes (message, question, login): 750 x 370, centred.
const QRect kBox(kScreenW / 2 - 375, kScreenH / 2 - 185, 750, 370);
// The settings window: 1800 x 950, centred; its page bar along the bottom.
const QPoint kSettings(kScreenW / 2 - 900, kScreenH / 2 - 475);
// The side bar: 240 wide at the right edge, a 96-pixel logo, then buttons of 83 pixels, 1 apart.
constexpr int kSideBarX = kScreenW - 240;

QPoint sideBarButton(int row)
{
    return QPoint(kSideBarX + 120, 96 + 1 + row * 84 + 41);
}

// Page bar button k of the settings window (0 system, 1 camera, 2 network, 3 I/O, 4 advanced,
// 5 Confirm).
QPoint pageBarButton(int k)
{
    return kSettings + QPoint(45 + 300 * k + 105, 845 + 45);
}

// Control k of the ROI editor's column (81 pixels each, 1 apart) at the right edge.
QPoint editorControl(int row)
{
    return QPoint(kSideBarX + 120, row * 82 + 40);
}

const QColor kButtonFace("#322f2f");
const QColor kWhite(255, 255, 255);

bool near(QRgb pixel, const QColor& wanted, int tolerance = 14)
{
    return std::abs(qRed(pixel) - wanted.red()) <= tolerance && std::abs(qGreen(pixel) - wanted.green()) <= tolerance
        && std::abs(qBlue(pixel) - wanted.blue()) <= tolerance;
}

// A button face at p: the toolkit's buttons are dark grey (#322f2f) where no caption is drawn.
// Sampled a little left and right of p, past a caption in the middle.
bool buttonFace(const QImage& shot, QPoint p, int halfWidth)
{
    const int dx = halfWidth - 12;
    return near(shot.pixel(p.x() - dx, p.y()), kButtonFace) && near(shot.pixel(p.x() + dx, p.y()), kButtonFace);
}

// What a screen is waited for, part by part: the wait's failure names the part it did not show.
using ScreenParts = AllOf<const QImage&>;

// The part "a button face at p" of such a wait; what names the button.
ScreenParts::Part faceOf(const std::string& what, QPoint p, int halfWidth)
{
    return {what + " shows a button face", [p, halfWidth](const QImage& s) { return buttonFace(s, p, halfWidth); }};
}

// The faces of the ROI editor's column rows.
ScreenParts editorFaces(std::initializer_list<int> rows)
{
    std::vector<ScreenParts::Part> parts;
    for (int row : rows)
        parts.push_back(faceOf("the editor's control " + std::to_string(row), editorControl(row), 120));
    return ScreenParts(parts);
}

// The button faces along row y of a picture, left to right: runs of the face colour at least
// minWidth long, a caption's gaps bridged.
QVector<QRect> faceRuns(const QImage& shot, int y, int minWidth)
{
    QVector<QRect> runs;
    int left = -1, last = -100;
    for (int x = 0; x <= shot.width(); ++x) {
        const bool face = x < shot.width() && near(shot.pixel(x, y), kButtonFace, 6);
        if (face) {
            if (x - last > 60) {
                if (left >= 0 && last - left >= minWidth)
                    runs << QRect(QPoint(left, y), QPoint(last, y));
                left = x;
            }
            last = x;
        }
    }
    if (left >= 0 && last - left >= minWidth)
        runs << QRect(QPoint(left, y), QPoint(last, y));
    return runs;
}

// The boxes' white frame, 5 pixels wide along the box's edges, with the dark skin inside it.
bool boxFrame(const QImage& shot, const QRect& box = kBox)
{
    for (int k = 1; k <= 4; ++k) {
        const int x = box.left() + box.width() * k / 5;
        const int y = box.top() + box.height() * k / 5;
        if (!near(shot.pixel(x, box.top() + 1), kWhite, 20) || !near(shot.pixel(x, box.top() + box.height() - 3), kWhite, 20)
            || !near(shot.pixel(box.left() + 1, y), kWhite, 20) || !near(shot.pixel(box.left() + box.width() - 3, y), kWhite, 20))
            return false;
    }
    return !near(shot.pixel(box.left() + 12, box.top() + 12), kWhite, 60);
}

// A question box: the frame, YES at (105, 235)..(324, 334) and NO at (425, 235)..(644, 334).
bool questionBox(const QImage& shot)
{
    return boxFrame(shot) && buttonFace(shot, kBox.topLeft() + QPoint(215, 285), 110)
        && buttonFace(shot, kBox.topLeft() + QPoint(535, 285), 110)
        && !near(shot.pixel(kBox.left() + 420, kBox.top() + 95), kWhite, 30);  // no password field
}
const QPoint kYes = kBox.topLeft() + QPoint(215, 285);

// A message box: the frame and one confirm button in the middle near the bottom.
bool messageBox(const QImage& shot)
{
    return boxFrame(shot) && buttonFace(shot, kBox.topLeft() + QPoint(375, 285), 110)
        && !buttonFace(shot, kBox.topLeft() + QPoint(135, 285), 30);
}
const QPoint kMessageConfirm = kBox.topLeft() + QPoint(375, 285);

// The login box: the frame, the white password field at (245, 70) and its two buttons left of
// where its keypad opens, Confirm at (12, 130)..(231, 229) above Cancel.
bool loginBox(const QImage& shot)
{
    return boxFrame(shot) && near(shot.pixel(kBox.left() + 420, kBox.top() + 95), kWhite, 30)
        && buttonFace(shot, kBox.topLeft() + QPoint(122, 180), 110)
        && buttonFace(shot, kBox.topLeft() + QPoint(122, 290), 110);
}
const QPoint kLoginField = kBox.topLeft() + QPoint(420, 95);
const QPoint kLoginConfirm = kBox.topLeft() + QPoint(122, 180);

// The numeric keypad (427 x 230) with its top-left corner at origin: twelve keys of 100 x 70 on a
// pitch of 106 x 76 from (5, 5); ids 0..9 are the digit keys, then backspace and confirm.
QPoint keypadKey(QPoint origin, int id)
{
    return origin + QPoint(5 + 106 * (id % 4) + 50, 5 + 76 * (id / 4) + 35);
}
bool keypad(const QImage& shot, QPoint origin)
{
    for (int id = 0; id < 12; ++id)
        if (!near(shot.pixel(keypadKey(origin, id) + QPoint(-35, -22)), kButtonFace))
            return false;
    // The keypad's light ground between the keys.
    return qGray(shot.pixel(origin + QPoint(106 + 2, 40))) > 170;
}

// The digits the keypad shows, by key id, matched against the toolkit's own key faces drawn here.
class DigitReader
{
public:
    DigitReader()
    {
        for (int d = 0; d < 10; ++d) {
            ColorButton key(QString::number(d), nullptr, 3);
            key.setFixedSize(100, 70);
            faces[d] = key.grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
    }

    // The digit shown on the key whose centre is at centre (give or take a few pixels), or -1.
    int read(const QImage& shot, QPoint centre) const
    {
        int best = -1;
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (int d = 0; d < 10; ++d)
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    qint64 distance = 0;
                    for (int y = 14; y < 56; ++y)
                        for (int x = 14; x < 86; ++x)
                            distance += std::abs(qGray(faces[d].pixel(x, y))
                                                 - qGray(shot.pixel(centre.x() - 50 + x + dx, centre.y() - 35 + y + dy)));
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = d;
                    }
                }
        return best;
    }

private:
    std::array<QImage, 10> faces;
};

// The message box's button as the toolkit draws it with its caption in the given language, and
// where the screen shows it (the box centred).
struct MessageButton
{
    explicit MessageButton(int language)
    {
        const int shown = gLan;
        gLan = language;
        {
            WarnBox box(nullptr);
            box.layout()->activate();
            face = box.confirmButton()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            rect = box.confirmButton()->geometry().translated(kBox.topLeft());
        }
        gLan = shown;
    }

    // How far the screen's picture of the button is from this face: grey differences over the
    // face's inside, at the best of a few pixels' shift.
    qint64 distance(const QImage& shot) const
    {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                qint64 d = 0;
                for (int y = 10; y < face.height() - 10; ++y)
                    for (int x = 10; x < face.width() - 10; ++x)
                        d += std::abs(qGray(face.pixel(x, y)) - qGray(shot.pixel(rect.x() + x + dx, rect.y() + y + dy)));
                best = std::min(best, d);
            }
        return best;
    }

    QImage face;
    QRect rect;
};

class Screen
{
public:
    static QImage shot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

    // Runs xdotool; false when it fails or does not end within its own deadline (it is then
    // killed), so a stalled call fails the journey instead of holding it.
    static bool xdotool(const QStringList& arguments, int deadlineMs = kMomentMs)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForStarted(deadlineMs))
            return false;
        if (!process.waitForFinished(deadlineMs)) {
            ADD_FAILURE() << "xdotool " << qPrintable(arguments.join(' ')) << " did not end in time";
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // The arguments that bring the pointer to p. "mousemove --sync" waits until the pointer has
    // moved, which it never does when it stands at p already: a repeated point is moved to
    // without waiting.
    static QStringList moveTo(QPoint p)
    {
        const QStringList args = p == pointer ? QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())}
                                              : QStringList{"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
        pointer = p;
        return args;
    }
    static bool click(QPoint p) { return xdotool(moveTo(p) + QStringList{"click", "1"}); }
    // Two clicks at p, as a finger's double tap.
    static bool doubleTap(QPoint p) { return xdotool(moveTo(p) + QStringList{"click", "--repeat", "2", "--delay", "120", "1"}); }
    // Presses at from, moves in steps to to and releases there.
    static bool drag(QPoint from, QPoint to)
    {
        QStringList args = moveTo(from) + QStringList{"mousedown", "1"};
        for (int step = 1; step <= 8; ++step)
            args << moveTo(from + (to - from) * step / 8);
        args << "mouseup" << "1";
        return xdotool(args);
    }
    static bool keys(const QStringList& names) { return xdotool(QStringList{"key"} + names); }

    // Waits until the screen shows what wanted checks, taking a picture every 150 ms; on time-out
    // the last picture is kept as journey-<name>.png in the screenshot folder, and with keep also
    // the picture that showed it.
    static bool waitFor(const QString& name, const std::function<bool(const QImage&)>& wanted, int timeoutMs = kMomentMs,
                        bool keep = false)
    {
        QDeadlineTimer deadline(timeoutMs);
        QImage last;
        for (;;) {
            last = shot();
            if (wanted(last)) {
                if (keep)
                    last.save(screenshotDir() + "/journey-" + name + ".png");
                return true;
            }
            if (deadline.hasExpired())
                break;
            QEventLoop loop;
            QTimer::singleShot(150, &loop, &QEventLoop::quit);
            loop.exec();
        }
        last.save(screenshotDir() + "/journey-" + name + ".png");
        return false;
    }

    // Where xdotool last put the pointer (none yet: outside the screen).
    static QPoint pointer;
};

QPoint Screen::pointer(-1, -1);

// ---------------------------------------------------------------- the files

// Files under folder (recursively) whose names match pattern.
QStringList filesUnder(const QString& folder, const QString& pattern)
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// ---------------------------------------------------------------- the journeys

class Journeys : public InstalledCycle
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server (xvfb-run missing)";
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "xdotool missing";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, kScreenW, kScreenH));
        InstalledCycle::SetUp();
        if (HasFatalFailure())
            return;
        // One camera: its view fills the screen.
        ASSERT_TRUE(QDir(camFolder(1)).removeRecursively());
        extraEnv.insert("QT_QPA_PLATFORM", "xcb");
        extraEnv.insert("MOULDMON_USB_DIR", usb.path());
        gLan = 1;  // English: the key faces read here are drawn as the program draws them
        reader = std::make_unique<DigitReader>();
    }

    // Stores the parameters (a plain machine, English), starts the program and waits until its
    // camera view fills the screen.
    ::testing::AssertionResult launch(const std::function<void(WizardPara&)>& extra = {})
    {
        configure([&](WizardPara& p) {
            gLan = 1;  // English, stored with the parameters (the load took the stored one)
            p.isPswUsed = 0;
            p.useStatistics = 0;
            if (extra)
                extra(p);
        });
        return inOrder("start", {{"the program started on the board", [&] { return bool(start()); }},
                                 {"the camera view", [] { return Screen::waitFor("start", cameraView); }}});
    }

    // The camera view shows the plain grey left part of the frame at the left of the screen, or its
    // dark defect over the upper part of it with the grey below.
    static bool cameraView(const QImage& s)
    {
        const auto grey = [&](QPoint p) {
            return std::abs(qGray(s.pixel(p)) - 128) < 30 && !near(s.pixel(p), kButtonFace, 6);
        };
        return grey({300, 300}) || (qGray(s.pixel(300, 300)) < 20 && grey({300, 900}));
    }

    // A press on the camera view brings the side bar; then its button of the given row.
    ::testing::AssertionResult sideBar(int row, const QString& name)
    {
        return inOrder(name, {{"the camera view", [&] { return Screen::waitFor(name + "-view", cameraView); }},
                              {"a press on it", [] { return Screen::click({400, 300}); }},
                              {"the side bar's button " + std::to_string(row),
                               [&] {
                                   return Screen::waitFor(name + "-sidebar", [&](const QImage& s) {
                                       return buttonFace(s, sideBarButton(row), 120);
                                   });
                               }},
                              {"a press on it", [&] { return Screen::click(sideBarButton(row)); }}});
    }
    ::testing::AssertionResult settingsShown(const QString& name)
    {
        std::vector<ScreenParts::Part> bar;
        for (int k = 0; k < 6; ++k)
            bar.push_back(faceOf("the page bar's button " + std::to_string(k), pageBarButton(k), 105));
        return shown(name, ScreenParts(bar));
    }
    ::testing::AssertionResult settingsGone(const QString& name)
    {
        return shown(name,
                     {{"no page bar's button 5", [](const QImage& s) { return !buttonFace(s, pageBarButton(5), 105); }},
                      {"the camera view", [](const QImage& s) { return cameraView(s); }}});
    }
    // Waits until the screen shows every part of wanted; the failure names the part it did not.
    static ::testing::AssertionResult shown(const QString& name, const ScreenParts& wanted, int timeoutMs = kMomentMs)
    {
        if (Screen::waitFor(name, wanted, timeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(name) << ": " << wanted;
    }
    // Takes the steps one after the other until one fails; the failure names that step.
    static ::testing::AssertionResult inOrder(const QString& name, const AllOf<>& steps)
    {
        if (steps())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(name) << ": " << steps;
    }

    // Types digits on the keypad whose top-left corner is at origin, reading the digit each key
    // shows (a password keypad shuffles them), and presses its keys.
    ::testing::AssertionResult typeDigits(QPoint origin, const QString& digits, const QString& name)
    {
        // The digits are read once the keypad shows them the same on two pictures in a row, each
        // digit on one key.
        QVector<int> idOf, previous, read;
        const ScreenParts shown{{"the keypad", [&](const QImage& s) { return keypad(s, origin); }},
                                {"each digit read on one key",
                                 [&](const QImage& s) {
                                     read.fill(-1, 10);
                                     for (int id = 0; id < 10; ++id) {
                                         const int d = reader->read(s, keypadKey(origin, id));
                                         if (d < 0 || read[d] >= 0)
                                             return false;
                                         read[d] = id;
                                     }
                                     return true;
                                 }},
                                {"the same digits as on the picture before", [&](const QImage&) {
                                     const bool stable = read == previous;
                                     previous = read;
                                     idOf = read;
                                     return stable;
                                 }}};
        if (!Screen::waitFor(name + "-keypad", shown))
            return ::testing::AssertionFailure() << qPrintable(name) << ": " << shown;
        for (const QChar c : digits)
            if (!Screen::click(keypadKey(origin, idOf[c.digitValue()])))
                return ::testing::AssertionFailure()
                       << qPrintable(name) << ": the press on key " << qPrintable(QString(c));
        return ::testing::AssertionSuccess();
    }

    // Logs in on the login box that the screen shows: the field, the code on the keypad over the
    // box (at (245, 125) in the box), Confirm; true once the box is gone. With password protection
    // the service code carries the hour: typed again when the hour turned meanwhile.
    ::testing::AssertionResult logIn(const std::function<QString()>& code, const QString& name)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ::testing::AssertionResult typed = ::testing::AssertionSuccess();
            const AllOf<> steps{
                {"the login box", [&] { return Screen::waitFor(name + "-login", loginBox, kMomentMs, true); }},
                {"a press on its field", [] { return Screen::click(kLoginField); }},
                {"the code typed",
                 [&] { return bool(typed = typeDigits(kBox.topLeft() + QPoint(245, 125), code(), name)); }},
                {"a press on Confirm", [] { return Screen::click(kLoginConfirm); }}};
            if (!steps())
                return ::testing::AssertionFailure() << qPrintable(name) << ": " << steps << " " << typed.message();
            if (Screen::waitFor(name + "-loggedin", [](const QImage& s) { return !loginBox(s); }, kMomentMs))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << qPrintable(name) << ": the login box stayed after two codes";
    }

    // Answers the question that the screen shows with YES.
    ::testing::AssertionResult answerYes(const QString& name)
    {
        return inOrder(name,
                       {{"a question", [&] { return Screen::waitFor(name + "-question", questionBox, kMomentMs, true); }},
                        {"a press on YES", [] { return Screen::click(kYes); }},
                        {"the question gone", [&] {
                             return Screen::waitFor(name + "-answered", [](const QImage& s) { return !questionBox(s); });
                         }}});
    }
    // Confirms the message that the screen shows.
    ::testing::AssertionResult confirmMessage(const QString& name, int timeoutMs = kMomentMs)
    {
        return inOrder(name,
                       {{"a message", [&] { return Screen::waitFor(name + "-message", messageBox, timeoutMs, true); }},
                        {"a press on Confirm", [] { return Screen::click(kMessageConfirm); }},
                        {"the message gone", [&] {
                             return Screen::waitFor(name + "-confirmed", [](const QImage& s) { return !messageBox(s); });
                         }}});
    }

    // "Stop Detection" on the side bar, answered YES: a success once the program recorded the stop
    // and the board took the stop's word. The program hands its word to the board's polling before
    // it records the stop, and the polling takes it with its next command: once the board took a
    // few more commands after the record, the words it takes later are the stopped program's.
    ::testing::AssertionResult stopDetection(const QString& name)
    {
        const int stops = records().count(text(141));
        return inOrder(name, {{"Stop Detection pressed", [&] { return bool(sideBar(1, name)); }},
                              {"answered", [&] { return bool(answerYes(name)); }},
                              {"the stop recorded", [&] {
                                   return SimBoard::waitFor([&] { return records().count(text(141)) > stops; }, kMomentMs);
                               }},
                              {"the stop's word on the board", [&] { return bool(polledOn()); }}});
    }

    // "Start Detection" on the side bar: a success once the program recorded the start. A question
    // the start asks is answered by the caller.
    ::testing::AssertionResult startDetection(const QString& name)
    {
        const int starts = records().count(text(142));
        return inOrder(name, {{"Start Detection pressed", [&] { return bool(sideBar(1, name)); }},
                              {"the start recorded", [&] {
                                   return SimBoard::waitFor([&] { return records().count(text(142)) > starts; }, kMomentMs);
                               }}});
    }

    // The words the board took from event index from on, for a failure message.
    std::string wordsFrom(int from) const { return ::testing::PrintToString(wordsSince(from)); }

    QString paramDb() const { return app.file("PARAM.db"); }

    static QString serviceCodeNow() { return "6284" + QDateTime::currentDateTime().toString("MMddhh"); }

    QTemporaryDir usb;
    std::unique_ptr<DigitReader> reader;
};

// The settings need the operator's login on the side bar (here the service code); Confirm on the
// untouched window asks nothing and ends the service login; the next opening asks none, and
// "Input output" asks the service login over the settings window. "Advanced Param" asks no more.
TEST_F(Journeys, ServiceLoginFromTheSideBarAndTheSettingsWindow)
{
    ASSERT_TRUE(launch([](WizardPara& p) {
        p.isPswUsed = 1;
        p.setPasswordText("2468");
    }));
    const int entries = records().size();

    ASSERT_TRUE(sideBar(2, "login"));  // "System Param"
    ASSERT_TRUE(logIn(&Journeys::serviceCodeNow, "sidebar"));
    ASSERT_TRUE(settingsShown("login-settings"));
    ASSERT_TRUE(Screen::click(pageBarButton(5)));  // Confirm: nothing changed
    ASSERT_TRUE(settingsGone("login-closed"));
    EXPECT_FALSE(questionBox(Screen::shot()));
    EXPECT_EQ(records().size(), entries);

    ASSERT_TRUE(sideBar(2, "login-again"));
    ASSERT_TRUE(settingsShown("login-operator"));
    EXPECT_FALSE(loginBox(Screen::shot()));
    const QRect content(kSettings + QPoint(20, 50), QSize(1760, 760));
    const QImage systemPage = Screen::shot().copy(content);
    ASSERT_TRUE(Screen::click(pageBarButton(3)));  // "Input output"
    ASSERT_TRUE(logIn(&Journeys::serviceCodeNow, "io"));
    QImage ioPage;
    ASSERT_TRUE(shown("io-page", {{"a page other than the system page",
                                   [&](const QImage& s) {
                                       ioPage = s.copy(content);
                                       return ioPage != systemPage;
                                   }},
                                  {"no login box", [](const QImage& s) { return !loginBox(s); }},
                                  faceOf("the page bar's button 3", pageBarButton(3), 105)}));
    ASSERT_TRUE(Screen::click(pageBarButton(4)));  // "Advanced Param": no second login
    QImage page;
    ASSERT_TRUE(shown("advanced-page", {{"a page other than the I/O page",
                                         [&](const QImage& s) {
                                             page = s.copy(content);
                                             return page != ioPage;
                                         }},
                                        {"a page other than the system page",
                                         [&](const QImage&) { return page != systemPage; }},
                                        faceOf("the page bar's button 4", pageBarButton(4), 105)}));
    EXPECT_FALSE(loginBox(Screen::shot()));
}

// "Proc DLY" typed on the keypad over the settings window, Confirm, YES: PARAM.db and the record
// hold it and the record page shows its entries. Then Confirm on an untouched window: no
// question, no entry, and the stored exposure 0 of a fresh installation stays.
TEST_F(Journeys, ProcDelayTypedOnTheKeypadIsSavedAndRecorded)
{
    ASSERT_TRUE(launch());
    ASSERT_EQ(nameValueRow(paramDb(), "sysparam", "trigInDelay").value(0), "5");
    ASSERT_EQ(nameValueRow(paramDb(), "sysparam", "exposeTime").value(0), "0");

    // Where the keypad of "Proc DLY" comes up: its field sits in the box at (30, 115) of the
    // window, and the keypad opens 5 pixels below the field, in the window.
    EditBox layout(0, 10000, nullptr, text(161), text(540), 2, 10);
    layout.ensurePolished();
    layout.layout()->activate();
    const QRect field = layout.field()->geometry().translated(kSettings + QPoint(30, 115));
    const QPoint keypadOrigin(field.left(), field.bottom() + 1 + 5);

    ASSERT_TRUE(sideBar(2, "proc"));
    ASSERT_TRUE(settingsShown("proc-settings"));
    ASSERT_TRUE(Screen::click(field.center()));
    ASSERT_TRUE(typeDigits(keypadOrigin, "25", "proc"));
    ASSERT_TRUE(Screen::click(keypadKey(keypadOrigin, 11)));  // the keypad's Confirm
    ASSERT_TRUE(Screen::waitFor("proc-typed", [&](const QImage& s) { return !keypad(s, keypadOrigin); }));
    ASSERT_TRUE(Screen::click(pageBarButton(5)));
    ASSERT_TRUE(answerYes("proc"));
    ASSERT_TRUE(settingsGone("proc-saved"));
    EXPECT_EQ(nameValueRow(paramDb(), "sysparam", "trigInDelay").value(0), "25");
    const QString entry = text(235) + text(236).arg(text(263), "5", "25");
    EXPECT_EQ(records().value(records().size() - 1), entry);

    // The record page (Advanced Param, service login, "Op-Record") shows the day's entries.
    ASSERT_TRUE(sideBar(2, "record"));
    ASSERT_TRUE(settingsShown("record-settings"));
    ASSERT_TRUE(Screen::click(pageBarButton(4)));
    ASSERT_TRUE(logIn([] { return QStringLiteral("6284"); }, "record"));
    const QPoint opRecord = kSettings + QPoint(30 + 215 * 2 + 100, 700 + 32);
    ASSERT_TRUE(Screen::waitFor("record-advanced", [&](const QImage& s) { return buttonFace(s, opRecord, 100); }));
    ASSERT_TRUE(Screen::click(opRecord));
    // The record table (1600 x 795 at (205, 50)): a white table with the entries' text in its
    // first rows.
    const QRect table(kSettings + QPoint(205, 50), QSize(1600, 795));
    ASSERT_TRUE(shown("record-page",
                      {{"a white table", [&](const QImage& s) { return near(s.pixel(table.center()), kWhite, 30); }},
                       {"text in its first rows", [&](const QImage& s) {
                            return colourSpread(s, QRect(table.topLeft() + QPoint(5, 30), QSize(1500, 60)), 2) > 100;
                        }}}));

    // Confirm on the untouched window.
    const int entries = records().size();
    ASSERT_TRUE(Screen::click(pageBarButton(5)));
    ASSERT_TRUE(settingsGone("untouched-closed"));
    EXPECT_FALSE(questionBox(Screen::shot()));
    EXPECT_EQ(records().size(), entries);
    EXPECT_EQ(nameValueRow(paramDb(), "sysparam", "exposeTime").value(0), "0");
}

// The statistics export over the full-screen statistics page, the data export over the settings
// window and the language question: each question and message answered where the screen shows
// it; the workbooks and the copy land on the USB folder, the language is stored and the machine
// restarts.
TEST_F(Journeys, ExportsAndLanguageAreAnsweredOverTheirPages)
{
    ASSERT_TRUE(launch([](WizardPara& p) { p.useStatistics = 1; }));

    // Statistics: the side bar's "statistics" (row 5 with statistics on), then the page's export
    // button, the right one of the two buttons at its bottom (Return is the other).
    ASSERT_TRUE(sideBar(5, "statistics"));
    QVector<QRect> buttons;
    ASSERT_TRUE(shown("statistics-page",
                      {{"a white page", [](const QImage& s) { return near(s.pixel(5, kScreenH / 2), kWhite, 10); }},
                       {"two buttons at its bottom", [&](const QImage& s) {
                            buttons.clear();
                            for (int y = kScreenH - 90; y < kScreenH - 5 && buttons.size() < 2; y += 3)
                                buttons = faceRuns(s, y, 150);
                            return buttons.size() == 2;
                        }}}));
    ASSERT_TRUE(Screen::click(buttons[1].center()));
    ASSERT_TRUE(answerYes("statistics-export"));
    ASSERT_TRUE(confirmMessage("statistics-export", 120000));
    EXPECT_FALSE(filesUnder(usb.path(), "*.xlsx").isEmpty());
    ASSERT_TRUE(Screen::click(buttons[0].center()));  // Return
    ASSERT_TRUE(Screen::waitFor("statistics-closed", [](const QImage& s) { return cameraView(s); }));

    // Data export: Advanced Param after the service login, "Export DT".
    ASSERT_TRUE(sideBar(2, "export"));
    ASSERT_TRUE(settingsShown("export-settings"));
    ASSERT_TRUE(Screen::click(pageBarButton(4)));
    ASSERT_TRUE(logIn([] { return QStringLiteral("6284"); }, "export"));
    const QPoint exportData = kSettings + QPoint(30 + 100, 700 + 32);
    ASSERT_TRUE(Screen::waitFor("export-advanced", [&](const QImage& s) { return buttonFace(s, exportData, 100); }));
    ASSERT_TRUE(Screen::click(exportData));
    ASSERT_TRUE(answerYes("data-export"));
    ASSERT_TRUE(confirmMessage("data-export", 120000));
    EXPECT_FALSE(filesUnder(usb.path(), "PARAM.db").isEmpty());

    // Language: the system page's language list, the entry below English (traditional Chinese).
    ASSERT_TRUE(Screen::click(pageBarButton(0)));
    const QPoint languages = kSettings + QPoint(1560 + 105, 195 + 30);
    ASSERT_TRUE(Screen::waitFor("language-page", [&](const QImage& s) { return !buttonFace(s, exportData, 100); }));
    const QRect around(languages - QPoint(200, 150), QSize(400, 300));
    const QImage closed = Screen::shot().copy(around);
    ASSERT_TRUE(Screen::click(languages));
    ASSERT_TRUE(Screen::waitFor("language-list", [&](const QImage& s) { return s.copy(around) != closed; }));
    ASSERT_TRUE(Screen::keys({"Down", "Return"}));
    ASSERT_TRUE(answerYes("language"));
    ASSERT_TRUE(SimBoard::waitFor([&] { return readFile(app.file("commands.log")).contains("reboot"); }, kMomentMs));
    EXPECT_TRUE(records().contains(text(319)));
    EXPECT_EQ(nameValueRow(paramDb(), "sysparam", "system2").value(12), "2");
}

// The ROI editor from "Area Settings": on the template, "Draw Rectangle", a rectangle dragged over
// the left part, "End Set", YES: PARAM.db holds the region, and the next mould with a dark area
// there is NG: the alarm output comes on.
TEST_F(Journeys, ARectangleDrawnOnTheTemplateIsUsedByTheNextCycle)
{
    // Templates of both points, no region yet; the defect detection compares with the template.
    ASSERT_TRUE(defectscene::addSpotRois(app.path(), 1, [](CammerSingleton& m) {
        m.count[0] = 0;
        m.count[1] = 0;
    }));
    ASSERT_TRUE(launch([](WizardPara& p) { p.defectOn = 1; }));
    ASSERT_EQ(nameValueRow(paramDb(), "cammer0", "detect0").value(0), "0");

    ASSERT_TRUE(sideBar(4, "roi"));  // "Area Settings"
    // The editor's column on the template source with one camera: "Disp Switching", source,
    // detection point, "End Set", "View Template", "Draw Rectangle", ...
    ASSERT_TRUE(shown("roi-editor", editorFaces({0, 3, 5})));
    ASSERT_TRUE(Screen::click(editorControl(5)));  // "Draw Rectangle"
    ASSERT_TRUE(Screen::drag({150, 150}, {700, 800}));
    ASSERT_TRUE(Screen::click(editorControl(3)));  // "End Set"
    ASSERT_TRUE(answerYes("roi"));
    ASSERT_TRUE(SimBoard::waitFor([&] { return nameValueRow(paramDb(), "cammer0", "detect0").value(0) == "1"; }, kMomentMs));

    frame(0, true);
    const int from = board->events().size();
    openMould();
    EXPECT_TRUE(SimBoard::waitFor([&] {
        for (int w : wordsSince(from))
            if (w & Alarm)
                return true;
        return false;
    }, kMomentMs));
}

// In English (the language stored in PARAM.db before the start) the message box's button reads
// the English "Confirm" of the text table, not the Chinese caption of the start language. Then a
// double tap on "End Set": the first tap closes the editor and shows the side bar under the
// finger, with "Resample" where "End Set" was (two cameras); the second tap asks no resample
// question and the templates stay. A tap there afterwards still asks it.
TEST_F(Journeys, InEnglishTheMessageButtonReadsConfirmAndADoubleTapOnEndSetStopsThere)
{
    frame(1, false);  // the second camera back
    addRois(2);
    // A second template of each point: resampling would delete it.
    QStringList secondTemplates;
    for (int c = 1; c <= 2; ++c)
        for (int d = 1; d <= 2; ++d) {
            const QString folder = app.file(QString("cammer%1%2").arg(c).arg(d));
            ASSERT_TRUE(QFile::copy(folder + "/template0.bmp", folder + "/template1.bmp"));
            secondTemplates << folder + "/template1.bmp";
        }
    ASSERT_TRUE(launch([](WizardPara& p) { p.defectOn = 1; }));
    ASSERT_EQ(cameras(), 2);

    // With two cameras the editor's column holds "Disp Switching", source, camera, detection
    // point, "End Set", "View Template", the four drawing buttons, "Copy Current", "Del This ROI ".
    ASSERT_TRUE(sideBar(4, "english"));  // "Area Settings"
    ASSERT_TRUE(shown("english-editor", editorFaces({0, 4, 11})));
    ASSERT_TRUE(Screen::click(editorControl(11)));  // "Del This ROI " with no ROI chosen: a message
    ASSERT_TRUE(Screen::waitFor("english-message", [](const QImage& s) { return messageBox(s); }, kMomentMs, true));
    const QImage shot = Screen::shot();
    const qint64 english = MessageButton(1).distance(shot);
    const qint64 chinese = MessageButton(0).distance(shot);
    EXPECT_LT(english, chinese) << "the button does not read \"" << qPrintable(gaLanStr[121][1]) << "\"";
    ASSERT_TRUE(Screen::click(kMessageConfirm));
    ASSERT_TRUE(Screen::waitFor("english-confirmed", [](const QImage& s) { return !messageBox(s); }));

    // "End Set" (row 4) over "Resample" (row 3 of the side bar).
    const QPoint twice(kSideBarX + 120, (sideBarButton(3).y() - 41 + editorControl(4).y() + 40) / 2);
    const int logFrom = programLog().size();
    ASSERT_TRUE(Screen::doubleTap(twice));
    ASSERT_TRUE(shown("endset-closed", {faceOf("the side bar's button 3", sideBarButton(3), 120),
                                        faceOf("the side bar's button 0", sideBarButton(0), 120)}));
    // The program handled the second tap once it says it dropped it; a question it asked would
    // be up by then.
    EXPECT_TRUE(SimBoard::waitFor([&] { return programLog().mid(logFrom).contains("is dropped: the touch before closed"); },
                                  kMomentMs))
        << "the second tap was not dropped";
    EXPECT_FALSE(questionBox(Screen::shot()));
    for (const QString& file : secondTemplates)
        EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);

    // A tap of its own on "Resample", past the half second in which the same finger's press is
    // kept from what a touch uncovered, asks; answered NO, the templates stay. The moment waited for
    // is the end of that half second (TapThroughGuard::kWindowMs) on the clock of the input events:
    // the X server stamps a press when xdotool makes it, so the double tap's presses were stamped
    // before the program said it dropped the second one, and this tap's is stamped after this wait.
    // The program says nothing when the half second ends: a second is waited out, which is a second
    // on the events' clock too, however late the program handles either tap.
    SimBoard::waitFor([] { return false; }, 1000);
    ASSERT_TRUE(Screen::click(twice));
    ASSERT_TRUE(Screen::waitFor("resample-question", [](const QImage& s) { return questionBox(s); }, kMomentMs, true));
    ASSERT_TRUE(Screen::click(kBox.topLeft() + QPoint(535, 285)));  // NO
    ASSERT_TRUE(Screen::waitFor("resample-answered", [](const QImage& s) { return !questionBox(s); }));
    for (const QString& file : secondTemplates)
        EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
}

// A level-style NG alarm of the product point, cleared with "Don't Detect" on the editor's alarm
// page and YES: the alarm output goes off, the record names the camera, and the cycle goes on to
// the mould point. Its picture shows the cleared cavity: judged OK, it releases clamping. (A
// defect still in the picture would raise the mould point's own alarm half a second later.)
TEST_F(Journeys, ALevelNgAlarmIsClearedWithDontDetect)
{
    addRois(1);
    ASSERT_TRUE(launch());
    frame(0, true);
    const int from = board->events().size();
    // The mould opens and stays open while the alarm is answered: the points its alarm held run
    // once it is resolved.
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
    ASSERT_TRUE(SimBoard::waitFor([&] { return (word() & Alarm) != 0; }, kMomentMs)) << "no NG alarm";
    frame(0, false);
    // The alarm page of the editor: "Disp Switching", source, "Don't Detect", ...
    ASSERT_TRUE(shown("alarm-editor", editorFaces({0, 2})));
    ASSERT_TRUE(Screen::click(editorControl(2)));
    ASSERT_TRUE(answerYes("dont-detect"));
    EXPECT_TRUE(waitWord(0, kMomentMs)) << qPrintable(records().join(" | "));
    EXPECT_TRUE(setInput(0, false)) << "the program did not read the mould closed";
    const QString alarm = text(151).arg(1).chopped(1) + text(152);
    EXPECT_EQ(records().filter(text(152)), QStringList{alarm});
    EXPECT_TRUE(records().contains(text(106).arg(1)));
    EXPECT_GT(board->events().size(), from);
}

// External trigger, the mould-open input wired, "Stop clamping when stopping detection": stopped,
// the machine opens with the camera's picture and closes; then it opens again and its trigger does
// not come. Start Detection does not judge the earlier opening's picture: it asks whether the mould
// may close without a check of this opening, and YES releases the clamp and is recorded.
TEST_F(Journeys, StartDetectionIntoAnOpeningWithoutItsPictureAsks)
{
    ASSERT_TRUE(triggerOff(0));
    ASSERT_TRUE(launch([](WizardPara& p) {
        p.extTrigger = 1;
        p.stopClampOnStop = 1;
    }));
    const AllOf<> firstCycle = countedAndReleased(1);
    ASSERT_TRUE(SimBoard::waitFor(firstCycle, kMomentMs))
        << "the cycle of the picture the camera took when it opened: " << firstCycle;
    ASSERT_TRUE(stopDetection("stop"));
    ASSERT_TRUE(waitWord(Clamp, kMomentMs));

    // An opening with the camera's picture, closed again: the trigger stays on until a pass after
    // the one that read the mould open (input 7, which this machine leaves unused, changed), so
    // that pass took the picture; it is off before the program reads the mould closed and forgets
    // the picture.
    const QString forgotten = QStringLiteral("the pictures of cameras 1 of that opening are forgotten");
    ASSERT_TRUE(triggerOn(0));
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
    ASSERT_TRUE(setInput(7, true)) << "the program did not read input 7";
    ASSERT_TRUE(triggerOff(0));
    ASSERT_TRUE(setInput(7, false)) << "the program did not read input 7";
    ASSERT_TRUE(setInput(0, false)) << "the program did not read the mould closed";
    ASSERT_TRUE(SimBoard::waitFor([&] { return programLog().contains(forgotten); }, kMomentMs))
        << "the picture of the opening was not forgotten";
    // The opening whose trigger does not come, open until the program read it so.
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";

    const int logFrom = programLog().size();
    ASSERT_TRUE(sideBar(1, "start"));  // "Start Detection"
    ASSERT_TRUE(answerYes("unchecked"));
    EXPECT_TRUE(waitWord(0, kMomentMs)) << word();
    EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(text(761).arg("1")); }, kMomentMs))
        << qPrintable(records().join(" | "));
    // Once a pass after the start's has read input 7, a cycle on the earlier opening's picture
    // would have started, and its start holds the clamp for the cycle.
    EXPECT_TRUE(setInput(7, true)) << "the program did not read input 7";
    EXPECT_TRUE(setInput(7, false)) << "the program did not read input 7";
    const QString since = programLog().mid(logFrom);
    EXPECT_FALSE(since.contains(QRegularExpression(QStringLiteral("clamp holds: [^\\n]*cycle"))))
        << "a cycle started on the earlier opening's picture: " << qPrintable(since.right(3000));
    EXPECT_EQ(cyclesCounted(app), 1) << "a cycle judged on the earlier opening's picture";
    board->send("set 0 0");
}

// The same start question with two cameras, camera 1 with a spot region that a defect makes NG.
// YES lets go only the opening it was asked about. When nothing changed while the operator was
// asked, the opening closes unchecked and the record names both cameras. When the mould closed and
// opened again meanwhile, the program says so (text 762) and goes on as after NO: no word releases
// the clamp, and no opening is recorded as let go unchecked; the pictures the cameras delivered of
// the new opening (camera 1's with a defect) are judged and give the alarm.
struct StartQuestionCase
{
    const char* name;
    bool reopened;  // the mould closed and opened again while the question was up
    bool pictures;  // and both cameras delivered pictures of the new opening
};

CASE_PRINTS_ITS_NAME(StartQuestionCase);

class StartQuestion : public Journeys, public ::testing::WithParamInterface<StartQuestionCase>
{
};

TEST_P(StartQuestion, YesLetsGoOnlyTheOpeningItWasAskedAbout)
{
    const StartQuestionCase sc = GetParam();
    frame(1, false);  // the second camera back
    addRois(2);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(triggerOff(c));
    ASSERT_TRUE(launch([](WizardPara& p) {
        p.extTrigger = 1;
        p.stopClampOnStop = 1;
    }));
    ASSERT_EQ(cameras(), 2);
    const AllOf<> firstCycle = countedAndReleased(1);
    ASSERT_TRUE(SimBoard::waitFor(firstCycle, kMomentMs))
        << "the cycle of the pictures the cameras took when they opened: " << firstCycle;
    ASSERT_TRUE(stopDetection("late-yes-stop"));
    ASSERT_TRUE(waitWord(Clamp, kMomentMs));
    // An opening without pictures, open until the program read it so.
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";

    const int from = board->events().size();
    const int starts = records().count(text(142));
    ASSERT_TRUE(sideBar(1, "late-yes-start"));  // "Start Detection"
    ASSERT_TRUE(Screen::waitFor("late-yes-question", [](const QImage& s) { return questionBox(s); }, kMomentMs, true));
    if (sc.reopened) {
        ASSERT_TRUE(closeMould());
        ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
    }
    if (sc.pictures) {
        // The cameras' trigger, on until a whole pass ran after it: that pass took both pictures.
        frame(0, true);
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(triggerOn(c));
        ASSERT_TRUE(aPassRan()) << "the program did not read input 7";
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(triggerOff(c));
    }
    ASSERT_TRUE(Screen::click(kYes));
    ASSERT_TRUE(Screen::waitFor("late-yes-answered", [](const QImage& s) { return !questionBox(s); }));
    // The start is recorded in the step that took the answer, before the word of its first pass.
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().count(text(142)) > starts; }, kMomentMs)) << "no start";

    const QString unchecked = text(761).arg("1, 2");
    if (!sc.reopened) {
        EXPECT_TRUE(waitWord(0, kMomentMs)) << wordsFrom(from);
        EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(unchecked); }, kMomentMs))
            << qPrintable(records().join(" | "));
        EXPECT_FALSE(programLog().contains(text(762)));
        board->send("set 0 0");
        return;
    }
    // The alarm's record is written after its word, which reaches the board with the polling.
    const QString alarm = text(151).arg(1).chopped(1) + text(152);
    if (sc.pictures) {
        EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(alarm); }, kMomentMs))
            << "no alarm of the new opening's defect: " << wordsFrom(from) << " " << qPrintable(records().join(" | "));
    }
    EXPECT_TRUE(aPassRan()) << "the program did not read input 7";
    EXPECT_TRUE(polledOn());
    EXPECT_FALSE(releases(wordsSince(from))) << "released before the verdict: " << wordsFrom(from);
    EXPECT_EQ(word() & (Clamp | Alarm), sc.pictures ? Clamp | Alarm : Clamp) << wordsFrom(from);
    EXPECT_FALSE(records().contains(unchecked)) << qPrintable(records().join(" | "));
    EXPECT_TRUE(programLog().contains(text(762))) << "the program did not say why nothing went unchecked";
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Moments, StartQuestion,
                         ::testing::Values(StartQuestionCase{"nothingChanged", false, false},
                                           StartQuestionCase{"theMouldClosedAndOpened", true, false},
                                           StartQuestionCase{"aNewOpeningWithPictures", true, true}),
                         CaseName());

// Level style, camera 1 checks the mould point alone and its picture has a defect: the mould's NG
// alarm, and the alarm's page in the editor. "Don't Detect" is pressed and its question comes up;
// while it is up, the first alarm ends by itself (the safety door closes: the point is detected
// again on a good picture and the clamp released), and the mould closes and opens with the defect
// again: a second alarm. YES, meant for the first alarm, does nothing to the second: the program
// says the alarm has ended (text 759), the second alarm keeps clamping prohibited and the alarm
// output on, and the record does not write it off. For all cameras (two cameras: the alarm page
// shows them all) and for the camera shown (one camera).
struct LateAnswerCase
{
    const char* name;
    int cameras;
    int dontDetect;  // the row of "Don't Detect" in the editor's column
};

CASE_PRINTS_ITS_NAME(LateAnswerCase);

class AlarmQuestion : public Journeys, public ::testing::WithParamInterface<LateAnswerCase>
{
};

TEST_P(AlarmQuestion, ALateYesLeavesTheNextAlarmStanding)
{
    const LateAnswerCase lc = GetParam();
    if (lc.cameras == 2)
        frame(1, false);  // the second camera back
    ASSERT_TRUE(defectscene::addSpotRois(app.path(), lc.cameras, [](CammerSingleton& model) {
        if (model.camera == 0)
            model.count[0] = 0;
    }));
    ASSERT_TRUE(launch());
    ASSERT_EQ(cameras(), lc.cameras);
    frame(0, true);
    int from = board->events().size();
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";  // and it stays open
    ASSERT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << "no alarm of the mould's NG: " << wordsFrom(from);
    ASSERT_TRUE(shown("late-answer-editor", editorFaces({0, lc.dontDetect})));
    ASSERT_TRUE(Screen::click(editorControl(lc.dontDetect)));  // "Don't Detect"
    ASSERT_TRUE(Screen::waitFor("late-answer-question", [](const QImage& s) { return questionBox(s); }, kMomentMs, true));

    // The first alarm ends by itself: the door closes, until the program released the clamp.
    frame(0, false);
    from = board->events().size();
    board->send("set 1 1");
    ASSERT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs)) << "the first alarm did not end: " << wordsFrom(from);
    ASSERT_TRUE(setInput(1, false)) << "the program did not read the door open";
    // The second alarm: the mould closes and opens with the defect.
    frame(0, true);
    ASSERT_TRUE(closeMould());
    from = board->events().size();
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
    ASSERT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << "no second alarm: " << wordsFrom(from);
    const int alarmAt = board->events().size();

    // YES to the first alarm's question, still on the screen.
    ASSERT_TRUE(Screen::waitFor("late-answer-asked", [](const QImage& s) { return questionBox(s); }));
    ASSERT_TRUE(Screen::click(kYes));
    EXPECT_TRUE(confirmMessage("late-answer-ended")) << "no message that the alarm has ended";
    EXPECT_TRUE(programLog().contains(text(759))) << "the message is not that the alarm has ended";
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(word() & (Clamp | Alarm), Clamp | Alarm) << wordsFrom(from);
    EXPECT_FALSE(releases(wordsSince(alarmAt))) << "the second alarm released: " << wordsFrom(from);
    EXPECT_FALSE(records().contains(text(103))) << qPrintable(records().join(" | "));
    EXPECT_FALSE(records().contains(text(106).arg(1))) << qPrintable(records().join(" | "));
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Answers, AlarmQuestion,
                         ::testing::Values(LateAnswerCase{"dontDetectAllCameras", 2, 3},
                                           LateAnswerCase{"dontDetectTheCamera", 1, 2}),
                         CaseName());

// Password protection on, camera 1 checks the mould point alone and a defect makes it NG. "Area
// Settings" on the side bar asks the login; while the login box is up the mould opens on the
// defect: the mould's NG alarm (its word on the board) and the editor's alarm page behind the box.
// The operator logs in: Area Settings opens nothing and the program says so; clamping stays
// prohibited with the alarm output on (no word releases them, the log never says "clamp holds:
// none"), the record does not write the alarm off, and the alarm's page is still there: its "Don't
// Detect" clears the alarm and releases the clamp.
TEST_F(Journeys, AreaSettingsLoggedInWhileAnAlarmCameLeavesTheAlarmStanding)
{
    ASSERT_TRUE(defectscene::addSpotRois(app.path(), 1, [](CammerSingleton& model) { model.count[0] = 0; }));
    ASSERT_TRUE(launch([](WizardPara& p) {
        p.isPswUsed = 1;
        p.setPasswordText("2468");
    }));
    ASSERT_TRUE(sideBar(4, "area-alarm"));  // "Area Settings"
    ASSERT_TRUE(Screen::waitFor("area-alarm-login", loginBox, kMomentMs, true));

    frame(0, true);
    const int from = board->events().size();
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";  // and it stays open
    ASSERT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << "no alarm of the mould's NG: " << wordsFrom(from);
    // The alarm's record entry comes after its word.
    const QString alarmEntry = text(151).arg(1).chopped(1) + text(152);
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(alarmEntry); }, kMomentMs))
        << qPrintable(records().join(" | "));
    const int alarmAt = board->events().size();
    const int logFrom = programLog().size();
    const int entries = records().size();

    ASSERT_TRUE(logIn([] { return QStringLiteral("2468"); }, "area-alarm"));
    EXPECT_TRUE(confirmMessage("area-alarm-not-opened")) << "no message that Area Settings was not opened";
    EXPECT_TRUE(programLog().mid(logFrom).contains(text(771))) << "the message is not that Area Settings was not opened";
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(word() & (Clamp | Alarm), Clamp | Alarm) << wordsFrom(from);
    EXPECT_FALSE(releases(wordsSince(alarmAt))) << "the alarm released: " << wordsFrom(from);
    EXPECT_FALSE(programLog().mid(logFrom).contains(QStringLiteral("clamp holds: none")))
        << qPrintable(programLog().mid(logFrom).right(3000));
    EXPECT_EQ(records().size(), entries) << qPrintable(records().join(" | "));

    // The alarm's page, with its "Don't Detect" (the camera's picture put right meanwhile).
    frame(0, false);
    ASSERT_TRUE(shown("area-alarm-editor", editorFaces({0, 2})));
    ASSERT_TRUE(Screen::click(editorControl(2)));
    ASSERT_TRUE(answerYes("area-alarm-dont-detect"));
    EXPECT_TRUE(waitWord(0, kMomentMs)) << wordsFrom(from);
    EXPECT_TRUE(records().contains(text(106).arg(1))) << qPrintable(records().join(" | "));
    board->send("set 0 0");
}

// Count limit 2, two good cycles: the production-count stop and its box. Stop Detection, answered
// YES; while stopped the mould opens with a defect before camera 1; Start Detection with the mould
// open. The start does not end the stop: clamping stays prohibited with the alarm output and no
// cycle runs under it (the count stays). The box's confirmation ends the stop, and the opening the
// start found is judged then: its NG gives the alarm, and no word released the clamp since the
// start.
TEST_F(Journeys, AStartDuringTheProductionStopJudgesItsOpeningOnceConfirmed)
{
    addRois(1);
    ASSERT_TRUE(launch([](WizardPara& p) { p.okMoldLimit = 2; }));
    for (int n = 1; n <= 2; ++n) {
        openMould();
        ASSERT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == n; }, kMomentMs)) << "cycle " << n;
    }
    ASSERT_TRUE(waitWord(Clamp | Alarm, kMomentMs)) << "no production-count stop";
    ASSERT_TRUE(Screen::waitFor("production-box", [](const QImage& s) { return messageBox(s); }));
    ASSERT_TRUE(stopDetection("production-stop"));
    frame(0, true);
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";  // and it stays open

    const int from = board->events().size();
    ASSERT_TRUE(startDetection("production-start"));
    ASSERT_TRUE(aPassRan()) << "the program did not read input 7";
    EXPECT_EQ(cyclesCounted(app), 2) << "a cycle ran under the production-count stop";
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(word(), Clamp | Alarm) << wordsFrom(from);
    EXPECT_TRUE(clampHolds(app).split(", ").contains("production")) << qPrintable(clampHoldsLogged(app));

    ASSERT_TRUE(confirmMessage("production-confirm")) << "the production box is not on the screen";
    const QString alarm = text(151).arg(1).chopped(1) + text(152);
    EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(alarm); }, kMomentMs))
        << "no alarm of the opening's defect: " << wordsFrom(from);
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(word() & (Clamp | Alarm), Clamp | Alarm) << wordsFrom(from);
    EXPECT_FALSE(releases(wordsSince(from))) << "released before the opening's verdict: " << wordsFrom(from);
    board->send("set 0 0");
}

// A start into an open mould whose mould-stage input is on already (input 2: the mould stage of
// the two-colour machine, and of the others with semi-auto). Stopped, the mould opens and its
// stage input comes on, camera 1 stops delivering (its folder away), Start Detection: the cycle's
// points wait for the camera, which the program names. Its pictures back, the held points are
// judged and the clamp released. A row per machine type, semi-auto off and on.
struct StageStartCase
{
    const char* name;
    int type;      // 0 standard, 1 two-colour, 2 turntable
    int semiAuto;
};

CASE_PRINTS_ITS_NAME(StageStartCase);

class StageInputAtAStart : public Journeys, public ::testing::WithParamInterface<StageStartCase>
{
};

TEST_P(StageInputAtAStart, CountsAsItsEdgeAndTheCycleReleases)
{
    const StageStartCase sc = GetParam();
    ASSERT_TRUE(launch([&](WizardPara& p) {
        p.machineType = p.machineTypeSet = sc.type;
        p.semiAuto = sc.semiAuto;
        p.moldSelect = 0;
    }));
    ASSERT_TRUE(stopDetection("stage-stop"));
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
    ASSERT_TRUE(setInput(2, true)) << "the program did not read input 2";
    const QString away = app.file("FILECAM-0001-away");
    ASSERT_TRUE(QDir().rename(camFolder(0), away));

    const int from = board->events().size();
    ASSERT_TRUE(startDetection("stage-start"));
    const QString silent = text(740).arg(1);
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(silent); }, kMomentMs))
        << "the cycle did not wait for camera 1: " << wordsFrom(from);
    ASSERT_TRUE(QDir().rename(away, camFolder(0)));
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs))
        << "clamp holds: " << qPrintable(clampHoldsLogged(app)) << "; " << wordsFrom(from);
    EXPECT_EQ(clampHolds(app).toStdString(), "none");
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs)) << cyclesCounted(app);
    board->send("set 2 0");
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Machines, StageInputAtAStart,
                         ::testing::Values(StageStartCase{"standard", 0, 0}, StageStartCase{"standardSemiAuto", 0, 1},
                                           StageStartCase{"twoColour", 1, 0}, StageStartCase{"twoColourSemiAuto", 1, 1},
                                           StageStartCase{"turntable", 2, 0}, StageStartCase{"turntableSemiAuto", 2, 1}),
                         CaseName());

// Two-colour machine, left mould, level style: the product point at the mould's edge (input 0),
// the mould point 0.5 s after its stage's input 2. Camera 2 is late for the product point (it takes
// a picture only when triggered): while the point waits for it, the stage's input comes (no delay
// runs, so it is taken) and starts the mould slot's delay; then camera 2 delivers a picture with a
// defect and the product is judged NG: the alarm. The alarm keeps its opening whole: the mould slot
// is held, not judged under it. "Don't Detect" for all cameras (the alarm page shows them all),
// YES, with the mould open: the mould slot runs its own delay from there, judged on the opening's
// pictures (camera 2 delivering good ones again), and its OK releases the clamp. The point must wait
// for camera 2 and not be held (past its wait the cycle is held: another sequence); on a machine
// too loaded for that the program is started again for another try.
TEST_F(Journeys, AProductAlarmKeepsTheMouldSlotOfItsOpening)
{
    frame(1, false);  // the second camera back
    addRois(2);
    const QString waits = QStringLiteral("slot 0, point Left prod: due, waits for the pictures");
    const QString held = QStringLiteral("slot 0, point Left prod: held until the cameras deliver");
    const QString productJudged = QStringLiteral("slot 0, point Left prod: judged");
    const QString mouldJudged = QStringLiteral("slot 1, point Left mold: judged");
    int from = 0, lineFrom = 0;
    for (int attempt = 1;; ++attempt) {
        ASSERT_LE(attempt, 3) << "three tries: camera 2's picture came only past the product point's wait";
        if (attempt > 1) {
            stop();
            frame(1, false);
        }
        ASSERT_TRUE(triggerOff(1));
        ASSERT_TRUE(launch([](WizardPara& p) {
            p.machineType = p.machineTypeSet = 1;
            p.moldSelect = 0;
            p.trigInDelay[0] = 0;
            p.trigInDelay[1] = 5;
        }));
        ASSERT_EQ(cameras(), 2);
        frame(1, true);  // camera 2's next picture
        from = board->events().size();
        lineFrom = programLines(app).size();
        ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";  // and it stays open
        ASSERT_TRUE(SimBoard::waitFor([&] { return lineWith(programLines(app), waits, lineFrom) >= 0; }, kMomentMs))
            << "the product point did not wait for camera 2";
        ASSERT_TRUE(setInput(2, true)) << "the program did not read the stage's input";  // and it stays on
        ASSERT_TRUE(triggerOnce(1));
        QVector<LoggedLine> lines;
        int judged = -1;
        ASSERT_TRUE(SimBoard::waitFor(
            [&] {
                lines = programLines(app);
                judged = lineWith(lines, productJudged, lineFrom);
                return judged >= 0;
            },
            kMomentMs))
            << "the product point was not judged";
        const int heldAt = lineWith(lines, held, lineFrom);
        if (heldAt < 0 || heldAt > judged)
            break;
    }
    ASSERT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << "no alarm of the product's NG: " << wordsFrom(from);
    frame(1, false);
    ASSERT_TRUE(triggerOn(1));  // camera 2 delivers again, good pictures
    ASSERT_TRUE(shown("product-alarm-editor", editorFaces({0, 3})));
    EXPECT_LT(lineWith(programLines(app), mouldJudged, lineFrom), 0) << "the mould slot was judged under the alarm";

    ASSERT_TRUE(Screen::click(editorControl(3)));  // "Don't Detect", for all cameras
    ASSERT_TRUE(answerYes("product-alarm-dont-detect"));
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(text(103)); }, kMomentMs))
        << "the answer was not recorded: " << qPrintable(records().join(" | "));
    const auto mouldVerdict = [&] { return lineWith(programLines(app), mouldJudged, lineFrom); };
    SimBoard::waitFor([&] { return mouldVerdict() >= 0 || word() == 0; }, kMomentMs);
    const QVector<LoggedLine> lines = programLines(app);
    const int mould = mouldVerdict();
    EXPECT_GE(mould, 0) << "the mould slot was not judged once the alarm was resolved; the clamp holds: "
                        << qPrintable(clampHoldsLogged(app)) << "; the log from the opening on:" << linesFrom(lines, lineFrom);
    if (mould >= 0) {
        EXPECT_TRUE(lines[mould].text.contains(QStringLiteral("judged OK"))) << qPrintable(lines[mould].text);
    }
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, mould >= 0 ? kMomentMs : 0))
        << "the clamp holds: " << qPrintable(clampHoldsLogged(app)) << "; " << wordsFrom(from);
    board->send("set 2 0");
    board->send("set 0 0");
}

// External trigger, standard machine, level style, Re-Mold 0, two cameras, no product point: the
// cameras' pictures start the cycle and camera 1's defect makes its mould point NG: the alarm, the
// editor's alarm page showing both cameras. "Re-detected" judges at once the pictures of the opening
// under way, the newest each camera delivered of it (no camera takes another without the machine's
// trigger): the defect is still there, the alarm stands, and no camera is named as without
// pictures, not even once the program's clock ran a second past the moment the question of "Don't
// Detect", pressed next, came up (the program took "Re-detected" before that press). "Don't Detect"
// for all cameras, YES: the alarm ends whatever the re-detection left, clamping and the alarm
// output released with the word that comes before its record.
TEST_F(Journeys, ExternalTriggerReDetectedJudgesThePicturesOfTheOpening)
{
    frame(1, false);  // the second camera back
    addRois(1);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(triggerOff(c));
    ASSERT_TRUE(launch([](WizardPara& p) {
        p.extTrigger = 1;
        p.prodDetectOn = 0;
        p.trigInDelay[1] = 5;
    }));
    ASSERT_EQ(cameras(), 2);
    const AllOf<> firstCycle = countedAndReleased(1);
    ASSERT_TRUE(SimBoard::waitFor(firstCycle, kMomentMs))
        << "the cycle of the pictures the cameras took when they opened: " << firstCycle;

    frame(0, true);
    const int from = board->events().size();
    ASSERT_TRUE(triggerOnce({0, 1}));  // the pictures start the cycle
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";  // and it stays open
    ASSERT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << "no alarm of the mould's NG: " << wordsFrom(from);
    ASSERT_TRUE(shown("redetected-editor", editorFaces({0, 3, 4})));
    ASSERT_TRUE(Screen::click(editorControl(4)));  // "Re-detected"
    ASSERT_TRUE(Screen::click(editorControl(3)));  // "Don't Detect", for all cameras
    ASSERT_TRUE(Screen::waitFor("redetected-question", [](const QImage& s) { return questionBox(s); }, kMomentMs, true));
    ASSERT_TRUE(aPassRan()) << "the program did not read input 7";
    ASSERT_TRUE(passesUntil(inputsLastReadMs(), 1000)) << "the program did not read input 7";
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE(records().contains(text(740).arg(c + 1))) << "camera " << c + 1 << " named";
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(word() & (Clamp | Alarm), Clamp | Alarm) << "the defect's alarm did not stand: " << wordsFrom(from);

    ASSERT_TRUE(Screen::click(kYes));
    ASSERT_TRUE(Screen::waitFor("redetected-answered", [](const QImage& s) { return !questionBox(s); }));
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(text(103)); }, kMomentMs))
        << "the answer was not recorded: " << qPrintable(records().join(" | "));
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(word() & (Clamp | Alarm), 0) << "the clamp holds: " << qPrintable(clampHoldsLogged(app)) << "; "
                                           << wordsFrom(from);
    board->send("set 0 0");
}

} // namespace

int main(int argc, char** argv)
{
    // Fixed ports of the installed program: network namespaces of its own; then an X server of its
    // own at the panel's size. Listing the tests needs neither.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing)
        enterOwnNamespaces(argc, argv);
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
