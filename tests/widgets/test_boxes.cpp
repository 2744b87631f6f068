// Message, confirmation and login boxes, the dialog frame and wait dialog, the address, date-time
// and stepping editors: geometry on two screens, login levels, commands recorded instead of run.
// (The main window's production-alarm and lost-camera boxes: tests/shell/test_alarmboxes.cpp.)

#include "app/wizardpara.h"
#include "testmain.h"
#include "testsupport.h"
#include "touchenv.h"
#include "widgets/c_slider.h"
#include "widgets/ccomp_dialogframe.h"
#include "widgets/ccomp_diawait.h"
#include "widgets/choosebox.h"
#include "widgets/choosecalinumwidget.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/editautofocusbox.h"
#include "widgets/editdatetime.h"
#include "widgets/editip.h"
#include "widgets/modifytimewidget.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/textshowwidget.h"
#include "widgets/warnbox.h"

#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Drives the real boxes and editors with simulated touches and checks their geometry, captions,
// dialog results and signals. The fixtures build on TouchEnv, and BoxTest adds a parameter object
// that the widgets reach through the global gpWPara. The language is the global gLan, and the
// tests that switch it put it back to 1 at their end. Digits go in through the shared keypad
// gpNumPad, and the login tests publish their box in gpPasswordBox for as long as it lives. Modal
// boxes are answered by a touch queued before exec(), as exec() blocks until the box closes.
int main(int argc, char** argv)
{
    // Widgets and QPixmap need a QApplication, so it has to exist before any fixture is set up.
    return runQtTests<QApplication>(argc, argv);
}

namespace {

// Renders the widget off the screen buffer into a picture beside the executable. The file format
// follows the suffix of the name, and a failed write is reported without ending the test.
void savePicture(QWidget* w, const QString& name)
{
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
}

} // namespace

// Gives each test a cleared WizardPara of its own, so a password or protection setting made in one
// test does not reach the next.
class BoxTest : public TouchEnv
{
protected:
    void SetUp() override
    {
        TouchEnv::SetUp();
        // Made when no background is set yet, so a pixmap still there from an earlier test is used
        // again.
        if (!gpPixmapBG) {
            gpPixmapBG = new QPixmap(64, 64);
            gpPixmapBG->fill(QColor(30, 60, 90));
        }
        // This clears the numeric entries below the password's index. The password is text and is
        // reset by its own setter after the loop.
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        para.setPasswordText(QString());
        gpWPara = &para;
    }
    void TearDown() override
    {
        // para is destroyed with the fixture, so the global pointer is cleared first and does not
        // dangle between tests.
        gpWPara = nullptr;
        TouchEnv::TearDown();
    }

    // Finds each key by its caption and not by its index, so the order of the digits on the keypad
    // does not matter. The keypad has to be open on a field already. A character that is not a
    // digit gives -1 from digitValue(), matches no key and is skipped.
    void typeDigits(const QString& digits)
    {
        for (QChar c : digits) {
            const int d = c.digitValue();
            for (int i = 0; i < 10; ++i)
                if (gpNumPad->digitKey(i)->text() == QString::number(d))
                    touch(gpNumPad->digitKey(i));
        }
    }

    WizardPara para;
};

// ---------------------------------------------------------------------------------------------
// Geometry

class BoxGeometry : public BoxTest, public ::testing::WithParamInterface<BoxScreen>
{};

TEST_P(BoxGeometry, BoxesAreCentred)
{
    const BoxScreen& s = GetParam();
    // The screen size has to be in force before a box is made: the last check below reads a
    // geometry without showing the box, so the constructor has already placed it.
    setScreen(s.w, s.h);
    WarnBox warn(nullptr);
    ChooseBox choose(nullptr, 750, 370);
    PasswordBox password(nullptr);
    ModifyTimeWidget time(nullptr);
    ChooseCaliNumWidget cali(nullptr);
    // (The main window's production-alarm and lost-camera boxes: tests/shell/test_alarmboxes.cpp.)
    expectCentredBoxes(s, {&warn, &choose, &password, &time, &cali});

    // A box of its own size is centred the same way.
    ChooseBox screenSized(nullptr, s.w, s.h);
    // With the size of the screen itself the centring offsets come to zero, for example (s.w -
    // s.w) / 2 = 0.
    EXPECT_EQ(screenSized.geometry(), QRect(0, 0, s.w, s.h));
}

// Runs the geometry test once for each screen that boxScreens() supplies.
INSTANTIATE_TEST_SUITE_P(Screens, BoxGeometry, boxScreens());

TEST_F(BoxTest, ButtonsAndFieldsOfTheBoxes)
{
    ChooseBox choose(nullptr, 750, 370);
    // A QRect made from two points includes both corners, so 105 to 324 is 220 wide and 235 to 334
    // is 100 high. The two buttons stand symmetrically in the 750 wide box: 105 free on the left,
    // and 749 - 644 = 105 on the right.
    EXPECT_EQ(choose.yesButton()->geometry(), QRect(QPoint(105, 235), QPoint(324, 334)));
    EXPECT_EQ(choose.noButton()->geometry(), QRect(QPoint(425, 235), QPoint(644, 334)));
    EXPECT_EQ(choose.yesButton()->text(), "YES");
    EXPECT_EQ(choose.noButton()->text(), "NO");
    EXPECT_TRUE(choose.windowFlags() & Qt::FramelessWindowHint);

    WarnBox warn(nullptr);
    warn.show();
    EXPECT_EQ(warn.confirmButton()->size(), QSize(220, 100));
    EXPECT_EQ(warn.confirmButton()->text(), "Confirm");
    EXPECT_GT(warn.confirmButton()->y(), 370 / 2); // near the bottom edge
    // The button is centred across the box: (750 - 220) / 2 = 265.
    EXPECT_EQ(warn.confirmButton()->x(), (750 - 220) / 2);

    PasswordBox password(nullptr);
    // Both buttons are 220 by 100, one above the other: the upper ends at 229 and the lower begins
    // at 240, which leaves 10 pixels between them.
    EXPECT_EQ(password.confirmButton()->geometry(), QRect(QPoint(12, 130), QPoint(231, 229)));
    EXPECT_EQ(password.cancelButton()->geometry(), QRect(QPoint(12, 240), QPoint(231, 339)));
    EXPECT_EQ(password.passwordField()->geometry(), QRect(245, 70, 350, 50));
    EXPECT_EQ(password.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password.passwordField()->flags(), 5);
    // The language is switched before the box is made. This box is not shown, so the wider field,
    // 420 instead of 350, comes from the constructor; the width taken up on showing is tested
    // further down.
    gLan = 3;
    PasswordBox japanese(nullptr);
    EXPECT_EQ(japanese.passwordField()->geometry(), QRect(245, 70, 420, 50));
    gLan = 1;

    ModifyTimeWidget time(nullptr);
    EXPECT_EQ(time.yesButton()->text(), "Confirm");
    EXPECT_EQ(time.noButton()->text(), "Cancel");
    EXPECT_EQ(time.dateTimeEditor->pos(), QPoint(0, 50));

    ChooseCaliNumWidget cali(nullptr);
    ASSERT_EQ(cali.pointCountList->count(), 3);
    // The blanks around the numbers are part of the item texts and count in the comparison.
    EXPECT_EQ(cali.pointCountList->itemText(0), " 4 ");
    EXPECT_EQ(cali.pointCountList->itemText(1), " 9 ");
    EXPECT_EQ(cali.pointCountList->itemText(2), " 25 ");
    EXPECT_EQ(cali.pointCountList->currentIndex(), 0);
    EXPECT_EQ(cali.pointCountList->geometry(), QRect(275, 122, 200, 50));
}

// The shared boxes and keypads are made while the start language (Chinese) is in force, before
// the parameters name the language; the parameter load then sets another. Each shows its
// captions, and their font size, in the language loaded, and the login field takes its width.
TEST_F(BoxTest, BoxesMadeBeforeTheLanguageLoadShowItsCaptions)
{
    // One caption to check: a name for the trace, the button that shows it, and the row of
    // gaLanStr that holds its text. The language is the second index of that table.
    struct Caption
    {
        const char* what;
        ColorButton* button;
        int text;
    };
    // make() builds the box and fills the list with pointers to that box's own buttons, so the
    // captions may be used only while the returned box lives.
    struct Row
    {
        const char* name;
        std::function<std::unique_ptr<QWidget>(QVector<Caption>&)> make;
    };
    const Row rows[] = {
        {"message box",
         [](QVector<Caption>& c) {
             auto box = std::make_unique<WarnBox>(nullptr);
             c = {{"Confirm", box->confirmButton(), 121}};
             return box;
         }},
        {"question box",
         [](QVector<Caption>& c) {
             auto box = std::make_unique<ChooseBox>(nullptr, 750, 370);
             c = {{"YES", box->yesButton(), 122}, {"NO", box->noButton(), 123}};
             return box;
         }},
        {"date and time box",
         [](QVector<Caption>& c) {
             auto box = std::make_unique<ModifyTimeWidget>(nullptr);
             c = {{"Confirm", box->yesButton(), 121}, {"Cancel", box->noButton(), 124}};
             return box;
         }},
        {"login box",
         [](QVector<Caption>& c) {
             auto box = std::make_unique<PasswordBox>(nullptr);
             c = {{"Confirm", box->confirmButton(), 121}, {"Cancel", box->cancelButton(), 124}};
             return box;
         }},
        {"numeric keypad",
         [](QVector<Caption>& c) {
             auto pad = std::make_unique<NumberInput>(nullptr);
             c = {{"Confirm", pad->confirmKey(), 121}, {"backspace", pad->backspaceKey(), 157}};
             return pad;
         }},
        {"full keyboard",
         [](QVector<Caption>& c) {
             auto pad = std::make_unique<NumCharInput>(nullptr);
             c = {{"Confirm", pad->confirmKey(), 121}, {"backspace", pad->backspaceKey(), 157},
                  {"caps", pad->capsKey(), 158}, {"page", pad->pageKey(), 441}};
             return pad;
         }},
    };

    ScratchDir dir;
    // Both languages differ from the start value 0, so a box that kept the captions from its
    // construction fails in either round.
    for (int language : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        // Each language has a database file of its own, so CREATE TABLE does not meet the table of
        // the round before.
        const QString paramDb = dir.file(QString("PARAM%1.db").arg(language));
        ASSERT_TRUE(withDatabase(paramDb, [&](QSqlDatabase& db) {
            // The table has to exist before the parameters are saved. If creating it fails, the
            // save is not tried and the assertion stops the test.
            return QSqlQuery(db).exec("CREATE TABLE sysparam(name TEXT, value TEXT)")
                && WizardPara().SaveToDatabase(db, language);
        }));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Loading the parameters for the previous row has changed gLan, so the start language
            // is put back before the next box is made.
            gLan = 0;
            QVector<Caption> captions;
            // The order is the point of the test: make the box in language 0, load the parameters,
            // then show it. The captions must be renewed after the load, at the latest on showing.
            std::unique_ptr<QWidget> box = row.make(captions);
            ASSERT_TRUE(withDatabase(paramDb, [](QSqlDatabase& db) {
                WizardPara().LoadFromDatabase(db);
                return true;
            }));
            // Without the loaded language in force, the caption checks below would say nothing
            // about the boxes, so the test stops here.
            ASSERT_EQ(gLan, language);
            box->show();
            for (const Caption& c : captions) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(c.button->text(), gaLanStr[c.text][language]);
                // The expected size comes from the button's own size function for this language,
                // and is looked for in the style sheet text.
                EXPECT_TRUE(c.button->styleSheet().contains(
                    QString("font-size:%1px;").arg(ColorButton::fontPixelSize(3, language))));
            }
            // The cast gives null for every row but the login box, so the width check is skipped
            // for the others.
            if (auto* login = qobject_cast<PasswordBox*>(box.get())) {
                EXPECT_EQ(login->passwordField()->width(), language == 3 ? 420 : 350);
            }
            box->hide();
        }
    }
    gLan = 1;
}

TEST_F(BoxTest, ChooseBoxAnswers)
{
    ChooseBox choose(nullptr, 750, 370);
    choose.setText("Sure?");
    // exec() runs its own event loop and returns when the box closes. The touch is queued
    // beforehand and delivered by that loop; a touch placed after exec() would never be reached.
    // The same box is then run again, so an earlier answer must not stick.
    QTimer::singleShot(0, [&] { touch(choose.yesButton()); });
    EXPECT_EQ(choose.exec(), QDialog::Accepted);
    QTimer::singleShot(0, [&] { touch(choose.noButton()); });
    EXPECT_EQ(choose.exec(), QDialog::Rejected);

    WarnBox warn(nullptr);
    QTimer::singleShot(0, [&] { touch(warn.confirmButton()); });
    EXPECT_EQ(warn.exec(), QDialog::Accepted);
}

// A long question and message, fitted into their boxes, keep every line inside the text room:
// the question stands on the buttons (its last line at the room's bottom), the message in the
// middle of the room. (Drawn unclipped: a text taller than its room would show above it.)
TEST_F(BoxTest, LongBoxTextsStayInsideTheirRoom)
{
    ChooseBox choose(nullptr, 750, 370);
    WarnBox warn(nullptr);
    const struct {
        const char* box;
        int language;
        int text;
    } cases[] = {{"question", 3, 668}, {"question", 1, 668}, {"message", 1, 668}, {"message", 3, 668}};
    for (const auto& c : cases) {
        gLan = c.language;
        const QString text = gaLanStr[c.text][c.language];
        const TextFit::Painted painted =
            QByteArray(c.box) == "question" ? choose.paintedQuestion(text) : warn.paintedMessage(text);
        // The picture has the size of the box, so the room's rectangle, given in box coordinates,
        // can be compared with its pixels directly.
        QImage image(750, 370, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setPen(Qt::white);
            // Clipping is turned off so that text too large for its room leaves pixels outside it,
            // where the count below finds them.
            TextFit::draw(painter, {painted.text, painted.rect, painted.font, painted.flags | Qt::TextDontClip});
        }
        int inside = 0;
        int outside = 0;
        // White text on black is counted by brightness. A grey value above 100 counts as text, so
        // the faint edges of smoothed letters are left out.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 100)
                    ++(painted.rect.contains(x, y) ? inside : outside);
        // Enough bright pixels inside prove that the text was drawn at all; on an empty picture
        // the check for none outside would pass as well.
        EXPECT_GT(inside, 1000) << c.box << " in language " << c.language;
        EXPECT_EQ(outside, 0) << c.box << " in language " << c.language;
    }
    gLan = 1;
}

// A question wrapped to fit its box keeps the text's own line break after the end of a sentence
// (the finding, then the question on it), while a break the text makes inside a sentence goes
// where the question fits larger without it; each part between the kept breaks is made even on
// its own, so a short part does not leave the last words of a long one on a line by themselves.
// The question of a mould let close unchecked (text 760, cameras 1 and 2 without a picture) and
// that of a lost camera's serial number (text 134).
TEST_F(BoxTest, AQuestionKeepsItsBreakBetweenSentences)
{
    ChooseBox choose(nullptr, 750, 370);
    // A kept part contains the line break itself, so it matches only where the question still
    // breaks there. A part that must stay together contains none, so a break anywhere within it
    // makes the search fail.
    const struct {
        int language;
        int text;
        const char* kept;     // the lines that end and begin at the text's own break
        const char* together; // words that stand on one line
    } cases[] = {
        {1, 760, "1, 2.\nLet the mould", "a picture of this opening: 1, 2."},
        {3, 760, "1, 2。\n今回の型開き", "画像がないカメラ：1, 2。"},
        {0, 760, "1, 2。\n是否不检测", "图像：1, 2。"},
        {1, 134, "connection!\nWhether", "SN of camera?"}, // the text breaks "of \r\n camera?"
        {3, 134, "ください！\nカメラの", "番号を消去"},
    };
    for (const auto& c : cases) {
        gLan = c.language;
        QString question = gaLanStr[c.text][c.language];
        // Text 760 has a place for the camera numbers; a text without the placeholder is used as
        // it stands.
        if (question.contains("%1"))
            question = question.arg("1, 2");
        const TextFit::Painted painted = choose.paintedQuestion(question);
        // Carriage returns and blanks beside a break are removed, so the comparison depends on
        // where the lines break and not on the white space the text has around its breaks.
        QStringList lines = painted.text.split('\n');
        for (QString& line : lines)
            line = line.remove('\r').trimmed();
        const QString shown = lines.join('\n');
        for (const char* part : {c.kept, c.together})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(part)))
                << c.text << " in language " << c.language << " without \"" << part << "\":\n" << qPrintable(shown);
        EXPECT_TRUE(TextFit::fits(painted)) << c.text << " in language " << c.language;
    }
    gLan = 1;
}

// ---------------------------------------------------------------------------------------------
// Login

TEST_F(BoxTest, LoginLevels)
{
    ScratchDir dir; // the service code setting is read from the application directory
    // Two moments 35 seconds apart on either side of a full hour. With protection 1 the service
    // code is a base followed by month, day and hour in two digits each, so it ends in 07 at
    // 7:59:30 and in 08 at 8:00:05.
    const QDateTime now(QDate(2026, 3, 5), QTime(7, 59, 30));
    const QDateTime nextHour(QDate(2026, 3, 5), QTime(8, 0, 5));
    // The level is 2 for the service code, 1 for the stored password and 0 for a refused entry.
    // Protection 0 takes the bare base as the service code; protection 1 takes it only with the
    // date and hour added.
    struct Case {
        int protection;
        const char* stored;
        const char* entry;
        QDateTime when;
        int level;
    };
    const Case cases[] = {
        {0, "", "6284", now, 2},
        {0, "", "6284030507", now, 0},
        {0, "1111", "1111", now, 1},
        {0, "", "", now, 0}, // an empty stored password never lets an empty entry in
        {0, "1111", "", now, 0},
        {0, "1111", "11112", now, 0},
        {1, "", "6284", now, 0},
        {1, "", "6284030507", now, 2},
        {1, "", "6284030507", nextHour, 0}, // the previous hour's code
        {1, "", "6284030508", nextHour, 2},
        {1, "6284030507", "6284030507", now, 2}, // the service code is tested first
        {1, "4321", "4321", now, 1},
    };
    for (const Case& c : cases) {
        // levelFor() is static and gets no parameters passed in, so the protection and the stored
        // password are set in the fixture's object before each call.
        para.isPswUsed = c.protection;
        para.setPasswordText(c.stored);
        EXPECT_EQ(PasswordBox::levelFor(c.entry, c.when), c.level)
            << "protection " << c.protection << " stored '" << c.stored << "' entry '" << c.entry << "'";
    }

    // The service code's base is a setting.
    QSettings settings("service.ini", QSettings::IniFormat);
    settings.setValue("service/code", "9911");
    // Writes the setting to the file at once, without waiting for the event loop to do it.
    settings.sync();
    // The last table case left protection at 1. With 0 the bare base is compared, and the two
    // checks show that the setting replaces the built-in base and does not add a second one.
    para.isPswUsed = 0;
    EXPECT_EQ(PasswordBox::levelFor("9911", now), 2);
    EXPECT_EQ(PasswordBox::levelFor("6284", now), 0);
}

TEST_F(BoxTest, WrongEntryKeepsTheBoxOpenAndRightEntryClosesIt)
{
    para.setPasswordText("1234");
    PasswordBox box(nullptr);
    // The global lets code outside the box reach it, so it is set while the box lives and cleared
    // before the local box goes out of scope.
    gpPasswordBox = &box;
    box.show();
    // Keyboard focus goes to widgets of the active window, so the box is made active before its
    // field is touched.
    QApplication::setActiveWindow(&box);
    QSignalSpy finished(&box, &QDialog::finished);

    touch(box.passwordField());
    ASSERT_TRUE(gpNumPad->isVisible());
    typeDigits("99");
    // A wrong entry leaves the box open, empties the field and puts text 357 in its place as the
    // placeholder.
    touch(box.confirmButton());
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(box.passwordField()->text(), "");
    EXPECT_EQ(box.passwordField()->placeholderText(), gaLanStr[357][1]);

    // Touching the field again brings back the ordinary prompt in place of the refusal, and typing
    // then removes the prompt.
    touch(box.passwordField());
    EXPECT_EQ(box.passwordField()->placeholderText(), "Password:");
    typeDigits("1234");
    EXPECT_EQ(box.passwordField()->placeholderText(), "");
    touch(gpNumPad->confirmKey()); // the keypad's confirm checks the entry while the box is up
    EXPECT_FALSE(box.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    // Closing the box must also put the keypad away and leave no field current for later key
    // touches.
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_EQ(current(), nullptr);
    gpPasswordBox = nullptr;
}

TEST_F(BoxTest, BackgroundTapOnlyPutsTheKeypadAway)
{
    para.setPasswordText("1234");
    PasswordBox box(nullptr);
    gpPasswordBox = &box;
    box.show();
    QApplication::setActiveWindow(&box);
    QSignalSpy finished(&box, &QDialog::finished);

    touch(box.passwordField());
    // The right password is typed on purpose: if the tap on the background checked the entry, the
    // box would close and the checks below would fail.
    typeDigits("1234");
    // The point (20, 20) lies clear of the controls: the buttons begin at y = 130 and the field at
    // x = 245.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(box.passwordField()->text(), "1234");

    // Cancel rejects although the right password still stands in the field.
    touch(box.cancelButton());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    gpPasswordBox = nullptr;
}

TEST_F(BoxTest, LoginBoxFollowsAReplacedKeypad)
{
    para.setPasswordText("77");
    PasswordBox box(nullptr);
    gpPasswordBox = &box;
    // The keypad known when the box was made is gone, and its signal connections with it. The
    // confirm key of the new one works only if the box connects again when it is shown.
    delete gpNumPad;
    gpNumPad = new NumberInput(nullptr);
    box.show(); // wires the new keypad
    QApplication::setActiveWindow(&box);
    touch(box.passwordField());
    typeDigits("77");
    touch(gpNumPad->confirmKey());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), int(QDialog::Accepted));
    gpPasswordBox = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Date and time

TEST_F(BoxTest, SettingTheClockRecordsDateAndHwclock)
{
    ScratchDir dir;
    // Set before setSysDateTime() runs, so the commands go to the log file and the clock of the
    // test machine stays as it is.
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    EditDateTime editor("Time", page.get());
    editor.dateEditor()->setDate(QDate(2024, 3, 5));
    editor.timeEditor()->setTime(QTime(7, 8, 9));
    editor.setSysDateTime();
    // The system clock is set first and then copied to the hardware clock. In the other order the
    // hardware clock would keep the old time.
    EXPECT_EQ(QString::fromUtf8(readFile(dir.file("commands.log"))), "date -s \"2024-03-05 07:08:09\"\nhwclock --systohc\n");
    EXPECT_EQ(editor.dateTime(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));

    EXPECT_EQ(editor.dateEditor()->displayFormat(), "yyyy-MM-dd");
    EXPECT_EQ(editor.timeEditor()->displayFormat(), "HH:mm:ss");
    EXPECT_EQ(editor.dateEditor()->size(), QSize(330, 60));
    EXPECT_EQ(editor.height(), 80);
    // Takes the editor from the date entered above back to that of the system clock.
    editor.ShowDateTime();
    EXPECT_EQ(editor.dateEditor()->date(), QDate::currentDate());
}

// ---------------------------------------------------------------------------------------------
// Address editor

class EditIPTest : public BoxTest
{
protected:
    // Reads the fields themselves and not getAddress(), which would turn an empty field into 0 and
    // hide the difference.
    QStringList parts(EditIP& ip)
    {
        QStringList p;
        for (int i = 0; i < 4; ++i)
            p << ip.part(i)->text();
        return p;
    }
};

TEST_F(EditIPTest, SetAddressTable)
{
    struct Case {
        const char* before;
        const char* address;
        QStringList fields;
    };
    const Case cases[] = {
        {"", "192.168.1.100", {"192", "168", "1", "100"}},
        {"", "10.1.2.3.4", {"10", "1", "2", "4"}},
        {"9.9.9.9", "1..2", {"1", "9", "2", "9"}},
        {"9.9.9.9", "10.0.0", {"10", "0", "0", "9"}},
        {"9.9.9.9", "", {"9", "9", "9", "9"}},
        {"", "300.1.2.3", {"255", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        EditIP ip("IP", 0, page.get());
        // The first address fills the fields, so the second shows which of them it leaves
        // untouched.
        ip.setAddress(c.before);
        ip.setAddress(c.address);
        EXPECT_EQ(parts(ip), c.fields) << c.address;
    }
}

TEST_F(EditIPTest, GetAddressTable)
{
    struct Case {
        QStringList fields;
        const char* address;
    };
    // A field that is empty or holds no number counts as 0, a trailing full stop is ignored, and a
    // negative number becomes 0, so the result has four numbers for each of these inputs.
    const Case cases[] = {
        {{"10", "", "abc", "5"}, "10.0.0.5"},
        {{"192", "168", "1", "100"}, "192.168.1.100"},
        {{"", "", "", ""}, "0.0.0.0"},
        {{"1.", "2", "3", "4"}, "1.2.3.4"},
        {{"-1", "2", "3", "4"}, "0.2.3.4"},
    };
    for (const Case& c : cases) {
        EditIP ip("IP", 0, page.get());
        for (int i = 0; i < 4; ++i) {
            // With the limits in force a text such as "-1" could be altered on its way into the
            // field.
            ip.part(i)->setRange(-1, -1); // raw texts
            ip.part(i)->setText(c.fields[i]);
        }
        EXPECT_EQ(ip.getAddress(), c.address);
    }
}

TEST_F(EditIPTest, PartsClampTypedDigitsAndSignalEveryChange)
{
    EditIP ip("IP", 0, page.get());
    ip.move(100, 100);
    ip.show();
    QSignalSpy changes(&ip, &EditIP::textchange);
    ip.setAddress("10.0.0.1");
    // The address is entered character by character: "1" and "10" in the first field, then "0",
    // "0" and "1" in the others make five changes. The full stops change no field.
    EXPECT_EQ(changes.count(), 5); // one per character that changed a field
    EXPECT_EQ(changes.last().at(0).toString(), "10.0.0.1");

    touch(ip.part(2));
    ASSERT_TRUE(gpNumPad->isVisible());
    EXPECT_EQ(gpNumPad->parentWidget(), page.get()); // mode 0: the editor's parent
    // The typed number is held to 255, and the last signal already carries the limited value
    // within the whole address.
    typeDigits("999");
    EXPECT_EQ(ip.part(2)->text(), "255");
    EXPECT_EQ(changes.last().at(0).toString(), "10.0.255.1");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ip.part(i)->flags(), 0x9);
        EXPECT_EQ(ip.part(i)->size(), QSize(80, 50));
    }
    EXPECT_EQ(ip.titleLabel()->width(), 160);
    EXPECT_EQ(ip.height(), 80);
}

TEST_F(EditIPTest, FullStopMovesToTheNextPart)
{
    EditIP ip("IP", 0, page.get());
    ip.show();
    ip.setAddress("1.2.3.4");
    ip.part(1)->setFocus();
    // The full stop sets the next part to 0 and moves the focus there, so the old 3 is replaced.
    // The "2." left behind still reads as 2 in getAddress().
    QTest::keyClick(ip.part(1), Qt::Key_Period);
    EXPECT_EQ(ip.part(2)->text(), "0");
    EXPECT_TRUE(ip.part(2)->hasFocus());
    EXPECT_EQ(ip.part(1)->text(), "2."); // the full stop itself still lands in the field
    EXPECT_EQ(ip.getAddress(), "1.2.0.4");

    // The last part has no next one, so the focus stays and the address does not change.
    ip.part(3)->setFocus();
    QTest::keyClick(ip.part(3), Qt::Key_Period);
    EXPECT_EQ(ip.getAddress(), "1.2.0.4");
    EXPECT_TRUE(ip.part(3)->hasFocus());
}

TEST_F(EditIPTest, NetworkDialogModeOpensTheKeypadInTheDialog)
{
    auto* dialog = new QWidget(page.get());
    dialog->setGeometry(300, 100, 1000, 800);
    auto* card = new QWidget(dialog);
    card->setGeometry(50, 50, 900, 700);
    dialog->show();
    // In mode 1 the keypad opens in this dialog and not in the card, which is the editor's direct
    // parent; in mode 0 it opens in the direct parent.
    gpNetDialog = dialog;
    auto* ip = new EditIP("Mask", 1, card);
    ip->setGeometry(20, 100, 600, 80);
    ip->show();
    EXPECT_EQ(ip->geometry(), QRect(20, 100, 600, 80));
    EXPECT_EQ(ip->part(0)->flags(), 0x21);
    touch(ip->part(0));
    EXPECT_EQ(gpNumPad->parentWidget(), dialog);
}

// ---------------------------------------------------------------------------------------------
// Dialog frame, wait dialog, text panel

TEST_F(BoxTest, DialogFrameAcceptsOnPressAndTakesTitleWidgets)
{
    CComp_DialogFrame frame("Network", nullptr);
    EXPECT_EQ(frame.minimumSize(), QSize(1000, 800));
    EXPECT_EQ(frame.okButton()->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(frame.okButton()->size(), QSize(100, 50));
    EXPECT_EQ(frame.titleLabel()->text(), "Network");
    frame.setTitleText("Wi-Fi");
    EXPECT_EQ(frame.titleLabel()->text(), "Wi-Fi");

    auto* first = new QPushButton("a");
    auto* second = new QPushButton("b");
    frame.addTitleWgt(first);
    frame.addTitleWgt(second);
    frame.show();
    // Positions are compared after show(), when the layout has placed the widgets: title widgets
    // stand in the order they were added, to the left of the OK button.
    EXPECT_LT(first->x(), second->x());
    EXPECT_LT(second->x(), frame.okButton()->x());

    QSignalSpy finished(&frame, &QDialog::finished);
    QTest::mousePress(frame.okButton(), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1); // on the press, before any release
    EXPECT_EQ(frame.result(), int(QDialog::Accepted));
    QTest::mouseRelease(frame.okButton(), Qt::LeftButton);

    QPushButton b;
    CComp_DialogFrame::setStylePushButton(&b, "#123456", 20, "");
    EXPECT_EQ(b.styleSheet(), "QPushButton{outline:0px;border:none;font-size:20px;color:white;background-color:#123456;}"
                              "QPushButton:pressed{color:#ffffff;background:#f1c232;}");
    CComp_DialogFrame::setStylePushButton(&b, "red", 9, "X{}");
    // The extra text comes after the built-in rules, where a style sheet rule of equal weight
    // overrides the earlier ones.
    EXPECT_TRUE(b.styleSheet().endsWith("}X{}"));
    QWidget w;
    CComp_DialogFrame::setDefaultWgt(&w, "");
    EXPECT_TRUE(w.styleSheet().startsWith("QDialog{background-color:rgb(110,110,110);outline:0px;border:none;}"));
    EXPECT_TRUE(w.styleSheet().endsWith("QLineEdit:focus{background:white;color:black;}"));
}

TEST_F(BoxTest, WaitDialogRunsItsJobOnAPoolThread)
{
    // Atomic because the pool thread writes it while the GUI thread reads it.
    std::atomic<bool> ranElsewhere{false};
    QThread* gui = QThread::currentThread();
    {
        CComp_DiaWait wait([&] {
            // The pause makes it likely that exec() is already running when the job ends, the
            // opposite of the second half of the test.
            QThread::msleep(50);
            ranElsewhere = QThread::currentThread() != gui;
        }, nullptr);
        EXPECT_EQ(wait.size(), QSize(64, 64));
        EXPECT_EQ(wait.exec(), int(QDialog::Accepted));
    }
    EXPECT_TRUE(ranElsewhere);

    // A job that has ended before exec() still closes the dialog.
    std::atomic<bool> done{false};
    CComp_DiaWait quick([&] { done = true; }, nullptr);
    // The job starts on construction, as exec() has not been called yet. This loop handles no
    // events, so word of the job's end can reach the dialog only once exec() runs.
    while (!done)
        QThread::msleep(5);
    // done is set inside the job, so a short wait lets the job itself return before exec() begins.
    // If its end were lost, exec() would not return.
    QThread::msleep(20);
    EXPECT_EQ(quick.exec(), int(QDialog::Accepted));
}

TEST_F(BoxTest, TextPanelHidesOnClose)
{
    TextShowWidget panel(page.get());
    panel.show();
    EXPECT_EQ(panel.size(), QSize(560, 300));
    QSignalSpy hidden(&panel, &TextShowWidget::sigHideWidget);
    // Without a name findChild() takes a push button it finds in the panel, so this relies on the
    // close button being the one found.
    auto* close = panel.findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    // The button fills the top right corner: 500 + 60 = 560, the width of the panel.
    EXPECT_EQ(close->geometry(), QRect(500, 0, 60, 60));
    touch(close);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(panel.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Stepping editor and styled slider

TEST_F(BoxTest, AutoFocusBoxReportsStepsWithoutChangingTheNumber)
{
    EditAutoFocusBox box("Focus", page.get());
    box.show();
    box.field()->setText("40");
    QSignalSpy changes(&box, &EditAutoFocusBox::ValueChange);
    auto* sub = box.findChild<ColorButton*>("pCBtnSub");
    auto* add = box.findChild<ColorButton*>("pCBtnAdd");
    ASSERT_TRUE(sub && add);
    // A held button repeats after 300 ms and then every 50 ms. A shorter touch gives one step,
    // which is why two touches make two signals.
    EXPECT_EQ(add->autoRepeatDelay(), 300);
    EXPECT_EQ(add->autoRepeatInterval(), 50);
    touch(add);
    touch(sub);
    ASSERT_EQ(changes.count(), 2);
    // The signal carries the direction of the step, 1 or -1, and the number in the field. The
    // field stays at 40, so applying the step is left to the receiver.
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changes.at(0).at(1).toInt(), 40);
    EXPECT_EQ(changes.at(1).at(0).toInt(), -1);
    EXPECT_EQ(box.field()->text(), "40");

    // The field limits a number set by code as well: 999 becomes 300.
    box.field()->setText("999");
    EXPECT_EQ(box.field()->text(), "300");

    // The mask 0x2 selects the add button alone, so "s" is not used and the other button keeps its
    // caption.
    box.setBtnText(0x2, "s", "a");
    EXPECT_EQ(add->text(), "a");
    EXPECT_EQ(sub->text(), QString::fromUtf8("缩小"));
}

TEST_F(BoxTest, StyledSliderJumpsToTheTouch)
{
    C_Slider slider(page.get());
    slider.setRange(0, 100);
    slider.setGeometry(0, 0, 500, 30);
    slider.show();
    QSignalSpy changed(&slider, &C_Slider::cChgValue);
    struct Case {
        int x, value;
    };
    // The slider is 500 wide for 100 steps, so 5 pixels make one step and the fraction is dropped:
    // 10 gives 2, and 489 / 5 = 97.8 gives 97. Close to the ends it snaps: 5 gives 0 and not 1,
    // and 495 gives 100 and not 99.
    for (const Case& c : {Case{5, 0}, Case{250, 50}, Case{495, 100}, Case{10, 2}, Case{489, 97}}) {
        // The release alone sets the value, without a press before it.
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 15));
        EXPECT_EQ(slider.value(), c.value) << c.x;
        EXPECT_EQ(changed.last().at(0).toInt(), c.value);
    }
}

// ---------------------------------------------------------------------------------------------

TEST_F(BoxTest, SavesBoxPictures)
{
    // The pictures are for viewing; the test checks only that they can be written. Each language
    // has its own suffix, so one round does not overwrite another, while a later run replaces the
    // files.
    for (int lan : {1, 0, 3}) {
        gLan = lan;
        const QString suffix = lan == 0 ? "_zh" : lan == 3 ? "_ja" : "_en";
        WarnBox warn(nullptr);
        warn.setText(gaLanStr[39][lan]);
        warn.show();
        savePicture(&warn, "box_warn" + suffix + ".png");
        ChooseBox choose(nullptr, 750, 370);
        choose.setText(gaLanStr[234][lan]);
        choose.show();
        savePicture(&choose, "box_choose" + suffix + ".png");
        PasswordBox password(nullptr);
        password.show();
        savePicture(&password, "box_password" + suffix + ".png");
    }
    gLan = 1;
}
