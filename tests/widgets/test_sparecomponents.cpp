// The ready-standing components: plain address editor, small splash, state icon, choice dialog,
// editable combo box and the directory queries.

#include "testmain.h"
#include "testsupport.h"
#include "widgets/ccomp_editcombobox.h"
#include "widgets/ccomp_labstatus.h"
#include "widgets/ccomp_moredialog.h"
#include "widgets/ccomp_simpmsgbox.h"
#include "widgets/ipaddressedite.h"
#include "widgets/mulcheckbox.h"
#include "widgets/shellqueries.h"
#include "widgets/splashframeinit.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Checks small widgets and directory queries through their public calls, one case per behaviour.
// The cases build real widgets, so main runs them under a QApplication. Each case makes its own
// objects, feeds them keys, presses or values, and reads the result back from the widget, a signal
// spy or the returned text. The listing cases fill a ScratchDir first and compare the answer with
// literal text or with what a real ls prints.
int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

// Reads the line edits themselves, so a wrongly filled field can be told from a wrongly joined
// address.
QStringList fields(const IPAddressEdite& ip)
{
    QStringList f;
    for (int i = 0; i < 4; ++i)
        f << ip.field(i)->text();
    return f;
}

} // namespace

TEST(IPAddressEdite, SetAndGetAddress)
{
    struct Case {
        const char* in;
        QStringList fields;
        const char* out;
    };
    // The rows with three parts, five parts and an empty part must give four zeros, not the parts
    // that could be read.
    const Case cases[] = {
        {"10.1.2.3", {"10", "1", "2", "3"}, "10.1.2.3"},
        {"10.0.0", {"0", "0", "0", "0"}, "0.0.0.0"},
        {"1.2.3.4.5", {"0", "0", "0", "0"}, "0.0.0.0"},
        {"10..2.3", {"0", "0", "0", "0"}, "0.0.0.0"},
        {"10.0.0.1", {"10", "0", "0", "1"}, "10.0.0.1"},
    };
    for (const Case& c : cases) {
        // A fresh editor for each row, so no row can pass on fields left by the one before.
        IPAddressEdite ip(nullptr);
        ip.setAddress(c.in);
        EXPECT_EQ(fields(ip), c.fields) << c.in;
        EXPECT_EQ(ip.getAddress(), c.out) << c.in;
    }
    IPAddressEdite empty(nullptr);
    EXPECT_EQ(empty.getAddress(), "0.0.0.0");
    // The flag is set on the whole editor but must reach its inner line edits; field 2 stands for
    // them.
    empty.setReadOnly(true);
    EXPECT_TRUE(empty.field(2)->isReadOnly());
}

TEST(IPAddressEdite, FullStopMovesOnAndFieldsTakeBytesOnly)
{
    QWidget window;
    auto* ip = new IPAddressEdite(&window);
    window.show();
    // Qt gives the keyboard focus only inside the active window; without this the hasFocus check
    // could not hold.
    QApplication::setActiveWindow(&window);
    QSignalSpy changed(ip, &IPAddressEdite::sigChangeStr);
    ip->field(0)->setFocus();
    // The full stop goes to field 0 but is not kept as text: it only hands the focus to field 1.
    QTest::keyClicks(ip->field(0), "192.");
    EXPECT_EQ(ip->field(0)->text(), "192");
    EXPECT_TRUE(ip->field(1)->hasFocus());
    QTest::keyClicks(ip->field(1), "1681");
    EXPECT_EQ(ip->field(1)->text(), "168"); // three digits at most
    // The signal carries the texts as typed, so the two fields still empty leave bare dots, where
    // getAddress on an untouched editor gives zeros.
    EXPECT_EQ(changed.last().at(0).toString(), "192.168..");
    ip->field(2)->setFocus();
    // Three digits pass the length limit, so only the value check can refuse 999, which is above
    // 255.
    QTest::keyClicks(ip->field(2), "999");
    EXPECT_FALSE(ip->field(2)->hasAcceptableInput());
}

TEST(SplashFrameInit, NeverMovesBack)
{
    SplashFrameInit splash;
    splash.flushstep(50);
    splash.flushstep(30);
    EXPECT_EQ(splash.value(), 50);
    // Adds to the present value and stops at the top: 50 + 70 would be 120, so 100 is read back.
    splash.flushstep_plus(70);
    EXPECT_EQ(splash.value(), 100);
    splash.flushstep(-5);
    EXPECT_EQ(splash.value(), 100);
}

TEST(CComp_LabStatus, UnknownStateKeepsThePicture)
{
    CComp_LabStatus status(nullptr);
    EXPECT_EQ(status.status(), CComp_LabStatus::Busy);
    EXPECT_EQ(status.size(), QSize(35, 35));
    status.setStatus(CComp_LabStatus::Error);
    status.setStatus(static_cast<CComp_LabStatus::STATUS>(5));
    // The unknown value is stored and read back as it stands.
    EXPECT_EQ(status.status(), 5);
    // Nothing in this case calls show(), so the widget must have made itself visible.
    EXPECT_TRUE(status.isVisible());
}

TEST(CComp_MoreDialog, ButtonReportsItsCaptionAndAccepts)
{
    CComp_MoreDialog dialog("Choose", nullptr);
    dialog.addBtn("first");
    dialog.addBtn("second");
    dialog.show();
    QSignalSpy clicked(&dialog, &CComp_MoreDialog::sigClick);
    // Index 1 is taken to be the button added second; the caption in the signal confirms it below.
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->size(), QSize(500, 40));
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), "second");
    // The dialog was opened with show(), not exec(), so the outcome has to be read from result().
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(CComp_SimpMsgBox, CloseCrossEndsWithMinusOne)
{
    CComp_SimpMsgBox box("Text", nullptr);
    box.show();
    QPushButton* cross = nullptr;
    // The cross is known by its missing caption, and the geometry check then confirms the right
    // button was found.
    for (QPushButton* b : box.findChildren<QPushButton*>())
        if (b->text().isEmpty())
            cross = b;
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->geometry(), QRect(360, 0, 40, 40));
    QTest::mouseClick(cross, Qt::LeftButton);
    // -1 is neither Rejected (0) nor Accepted (1), so a caller can tell the cross from both.
    EXPECT_EQ(box.result(), -1);
}

TEST(CComp_EditComboBox, PressSignalsAndResizeSetsTheArrowSize)
{
    CComp_EditComboBox box(nullptr);
    box.resize(200, 44);
    // Qt holds back the resize event of a hidden widget until it is shown, so the style sheet is
    // read only afterwards. A height of 44 gives an arrow of 40 by 40.
    box.show();
    EXPECT_TRUE(box.styleSheet().contains("width: 40px;height: 40px;"));
    QSignalSpy clicked(&box, &CComp_EditComboBox::click);
    // Only a press, without a release: the signal must come on the press already.
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(190, 20));
    EXPECT_EQ(clicked.count(), 1);
    // A press can open the list of a combo box; it is closed before the box goes out of scope.
    box.hidePopup();
}

TEST(MulCheckbox, ItemsAreCheckBoxes)
{
    MulCheckbox box(nullptr);
    box.addChkItem("a", true);
    box.addChkItem("b", false);
    ASSERT_EQ(box.list()->count(), 2);
    // The check box is the widget set on the row, not the row's item. The cast gives null for any
    // other widget, and the ASSERT stops the case before it is used.
    auto* first = qobject_cast<QCheckBox*>(box.list()->itemWidget(box.list()->item(0)));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(first->width(), 200);
}

TEST(ShellQueries, DirectoryListings)
{
    ScratchDir dir;
    EXPECT_EQ(getProDirInfo(dir.path()), "");
    QDir(dir.path()).mkpath("b/inner");
    QDir(dir.path()).mkpath("a");
    ASSERT_TRUE(writeFile(dir.file("file.txt"), "x"));
    // Sub-directories only, sorted by name although b was made first, each ended by a semicolon;
    // file.txt and the nested inner are left out.
    EXPECT_EQ(getProDirInfo(dir.path()), "a;b;");

    const QJsonObject listing = QJsonDocument::fromJson(getStrDirInfo(dir.path()).toUtf8()).object();
    // Keys are paths relative to the listed directory, and a line break leads each name.
    EXPECT_EQ(listing.value(".").toString(), "\na\nb\nfile.txt");
    EXPECT_EQ(listing.value("./b").toString(), "\ninner");
}

TEST(ShellQueries, RecursiveListingRunsNoProgram)
{
    // Nested, empty and hidden entries, a name with a space and a linked directory, listed the
    // same as "ls -R" lists them; with no program to be found on the path.
    ScratchDir dir;
    QDir root(dir.path());
    root.mkpath("b/inner/deep");
    root.mkpath("a");
    root.mkpath("Z dir");
    ASSERT_TRUE(writeFile(dir.file("file.txt"), "x"));
    ASSERT_TRUE(writeFile(dir.file(".hidden"), "x"));
    ASSERT_TRUE(writeFile(dir.file("b/inner/deep/x.bin"), "x"));
    ASSERT_TRUE(QFile::link(dir.file("b"), dir.file("link")));

    QProcess ls;
    ls.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C locale sorts by byte value, which puts "Z dir" before "a"; another locale could order
    // the names differently and break the comparison.
    env.insert("LC_ALL", "C");
    ls.setProcessEnvironment(env);
    ls.start("ls", {"-R"});
    ASSERT_TRUE(ls.waitForFinished(30000));
    QJsonObject expected;
    // An empty line parts the blocks of ls -R. "./b:\ninner" splits at the colon into "./b" and
    // "\ninner", the form the query returns. The last block keeps the final line break of the
    // output, so the query's entry for it needs one too.
    for (const QString& block : QString::fromUtf8(ls.readAllStandardOutput()).split("\n\n")) {
        const QStringList parts = block.split(':');
        if (parts.size() == 2)
            expected.insert(parts[0], parts[1]);
    }
    // The root and five directories; the link is listed as a name but not entered. The check also
    // keeps a failed ls from leaving an empty object to compare with.
    ASSERT_EQ(expected.size(), 6) << ". ./Z dir ./a ./b ./b/inner ./b/inner/deep";

    // Changed only after ls has run, because starting it by its bare name needs the path.
    ScopedEnv noPath("PATH", "");
    const QJsonObject listing = QJsonDocument::fromJson(getStrDirInfo(dir.path()).toUtf8()).object();
    EXPECT_EQ(listing, expected);
    EXPECT_EQ(getStrDirInfo(dir.file("missing")), "");
}

TEST(ShellQueries, DesktopSessionType)
{
    {
        // The inner block ends this override before the next one is set.
        ScopedEnv x11("XDG_SESSION_TYPE", "x11");
        EXPECT_TRUE(isDesktop_Platform());
    }
    ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(isDesktop_Platform());
}
