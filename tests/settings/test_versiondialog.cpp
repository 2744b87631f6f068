// The update-package dialog on the tests' own update server (127.0.0.1:10440): columns and pages
// of seven packages, the question, the "下载中..." note and the outcome of a download, and the
// version entry's warning when the server stays silent.

#include "app/appdefaults.h"
#include "app/startup.h"
#include "netnamespace.h"
#include "screenshotsupport.h"
#include "settings/v_selectbox.h"
#include "settings/versiondownloaddialog.h"
#include "settingspagesenv.h"
#include "updatetest.h"
#include "widgets/colorbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the package dialog from outside while its own calls are still running. A test fills the
// local server with folder listings and replies, builds the dialog and clicks; a polling timer in
// the fixture meets the boxes that come up meanwhile, records each in a shared list and presses a
// button or releases the held reply. By the time the click returns the boxes have come and gone,
// so a test checks the list, the files and the log straight after it. Replies, holds and answer
// flags therefore have to be set before the click or the opening call.
struct SeenBox {
    int kind;
    QString text;
    bool exitEnabled; // the dialog's exit button while the box was up
};

// The timer and its flags live in the fixture, so each test starts with an empty record, "yes" as
// the answer and dialogs left open. The timer's slot captures this, which holds because the timer
// is a member and its connection ends with it.
class VersionDialogTest : public SettingsPagesEnv, public UpdateTest
{
protected:
    void SetUp() override
    {
        SettingsPagesEnv::SetUp();
        // A failed assertion here ends SetUp before the timer starts, and gtest then skips the
        // test body, so no test talks to another process on that port.
        ASSERT_TRUE(server.isListening()) << "port 10440 is taken";
        // Answers the dialog's boxes as the operator would, and closes the dialog when asked to.
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            // Boxes with a dialog as parent still turn up here because they are windows of their
            // own. The list is fetched anew on each tick, so a box that has gone is not touched
            // again.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<VersionDownloadDialog*>(widget)) {
                    if (closeDialog && shownOnScreen(dialog->exitButton)) {
                        EXPECT_TRUE(pressOnScreen(dialog->exitButton));
                    }
                    continue;
                }
                auto* box = qobject_cast<v_SelectBox*>(widget);
                // A box stays up over many 20 ms ticks; the property set below makes it count
                // once. Boxes that are merely constructed or grabbed are not on screen and get no
                // answer.
                if (!box || !shownOnScreen(box) || box->property("answered").toBool())
                    continue;
                box->setProperty("answered", true);
                auto* owner = qobject_cast<VersionDownloadDialog*>(box->parentWidget());
                // Recorded before any press, so the flag tells the state while the box stands. It
                // is also false when the box's parent is not a version dialog.
                seen.append({box->kind(), box->text(), owner && owner->exitButton->isEnabled()});
                if (box->kind() == 0) {
                    server.release(); // the package comes only once the note is up
                } else if (box->kind() == 2) {
                    // Kind 2 is the yes/no question and kind 1 the outcome, which has only the
                    // accept press. Kind 0 gets no press at all: the note has to go away by itself
                    // once the download ends.
                    EXPECT_TRUE(pressOnScreen(answerYes ? box->acceptButton() : box->rejectButton()));
                } else if (box->kind() == 1) {
                    EXPECT_TRUE(pressOnScreen(box->acceptButton()));
                }
            }
        });
        answerer.start();
    }

    void TearDown() override
    {
        // Stopped before the environment is taken down, so no tick looks at widgets during the
        // teardown. gtest also runs this after a failed SetUp, where stopping an idle timer does
        // nothing.
        answerer.stop();
        SettingsPagesEnv::TearDown();
    }

    // Package buttons of a group that are not hidden, by id.
    static QList<int> shownIds(const VersionDownloadDialog& dialog, int group)
    {
        QList<int> ids;
        QButtonGroup* buttons = dialog.packageGroups.at(group);
        // isHidden() rather than !isVisible(): some tests never show the dialog, and the children
        // of an unshown window all count as not visible, whatever page they are on.
        for (QAbstractButton* button : buttons->buttons())
            if (!button->isHidden())
                ids << buttons->id(button);
        // The group's button order need not follow the ids; sorting lets the result compare
        // directly with range().
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static QList<int> range(int first, int last)
    {
        // Both ends are included: range(0, 6) gives seven ids and range(14, 14) one. With last
        // below first the list is empty.
        QList<int> ids;
        for (int i = first; i <= last; ++i)
            ids << i;
        return ids;
    }

    QAbstractButton* packageButton(const VersionDownloadDialog& dialog, const QString& name)
    {
        // Looks through the columns in order and returns the first match, also when that button is
        // on a page not shown. Without a match the result is null.
        for (QButtonGroup* group : dialog.packageGroups)
            for (QAbstractButton* button : group->buttons())
                if (button->text() == name)
                    return button;
        return nullptr;
    }

    QTimer answerer;
    // Read on the tick that meets the question, so it has to be set before the click that raises
    // it.
    bool answerYes = true;
    bool closeDialog = false;
    // Grows in the order the boxes appear; a test with several downloads clears it between them.
    QList<SeenBox> seen;
};

TEST_F(VersionDialogTest, ColumnsShowSevenPackagesToAPage)
{
    // Fifteen packages fill pages of 7, 7 and 1, which gives the page count of 3 below. Numbering
    // from 10 to 24 keeps text order and number order the same.
    QList<QByteArray> many;
    for (int i = 0; i < 15; ++i)
        many << "V17.0." + QByteArray::number(10 + i) + ".rar";
    // "ghi" is named here but gets no listing of its own, which makes it the column without
    // packages.
    server.set("/monitor/", UpdateServer::listing("/monitor/", {"abc/", "def/", "ghi/"}));
    server.set("/monitor/abc/", UpdateServer::listing("/monitor/abc/", {"V17/"}));
    server.set("/monitor/abc/V17/", UpdateServer::listing("/monitor/abc/V17/", many));
    server.set("/monitor/def/", UpdateServer::listing("/monitor/def/", {"V17/"}));
    server.set("/monitor/def/V17/", UpdateServer::listing("/monitor/def/V17/", {"V17.1.rar"}));

    VersionDownloadDialog dialog(mainWindow.get());
    EXPECT_EQ(dialog.size(), QSize(1280, 960));
    EXPECT_EQ(dialog.columnTitles, QStringList({"abc", "def", "ghi"}));
    // "ghi" has no packages: its column is empty.
    ASSERT_EQ(dialog.packageGroups.size(), 3);
    EXPECT_EQ(dialog.pageCount, QList<int>({3, 1, 0}));
    EXPECT_EQ(dialog.currentPage, QList<int>({0, 0, 0}));
    EXPECT_TRUE(dialog.packageGroups[2]->buttons().isEmpty());

    // Column g lies around W/6 + g * W/3; button k of a page 80 pixels below the one before.
    const int W = dialog.width();
    const int H = dialog.height();
    EXPECT_EQ(shownIds(dialog, 0), range(0, 6));
    // With W = 1280 the integer divisions give W / 6 = 213 and W / 3 = 426, so this button starts
    // at x = 113 and y = 420, and the one in column 1 at x = 539.
    EXPECT_EQ(dialog.packageGroups[0]->button(3)->geometry(), QRect(W / 6 - 100, 180 + 240, 200, 50));
    EXPECT_EQ(dialog.packageGroups[1]->button(0)->geometry(), QRect(W / 6 + W / 3 - 100, 180, 200, 50));
    EXPECT_EQ(dialog.packageGroups[0]->button(0)->text(), "V17.0.10.rar");

    // Paging buttons: one pair per column, also where a column has no packages.
    ASSERT_EQ(dialog.lastPageGroup->buttons().size(), 3);
    ASSERT_EQ(dialog.nextPageGroup->buttons().size(), 3);
    // The pair lies evenly around the column's middle, W / 12 to each side of W / 6. For column 1
    // that is x = 106 + 426 - 50 = 482 and x = 320 + 426 - 50 = 696, both at y = 860.
    EXPECT_EQ(dialog.lastPageGroup->button(1)->geometry(), QRect(W / 12 + W / 3 - 50, H - 100, 100, 50));
    EXPECT_EQ(dialog.nextPageGroup->button(1)->geometry(), QRect(W / 4 + W / 3 - 50, H - 100, 100, 50));
    EXPECT_EQ(dialog.nextPageGroup->button(0)->text(), "下一页");

    // The order matters, since each step starts on the page the one before left. Column 0 goes
    // through pages 0, 1, 2, 2, 1, 1; the last press belongs to column 2 and must not move it.
    const struct {
        QAbstractButton* press;
        QList<int> shown;
    } steps[] = {
        {dialog.lastPageGroup->button(0), range(0, 6)}, // first page stays
        {dialog.nextPageGroup->button(0), range(7, 13)},
        {dialog.nextPageGroup->button(0), range(14, 14)},
        {dialog.nextPageGroup->button(0), range(14, 14)}, // last page stays
        {dialog.lastPageGroup->button(0), range(7, 13)},
        {dialog.nextPageGroup->button(2), range(7, 13)}, // a column without packages
    };
    for (const auto& step : steps) {
        step.press->click();
        EXPECT_EQ(shownIds(dialog, 0), step.shown) << qPrintable(step.press->text());
    }
    // Column 0 is back on its middle page, so button 14 is hidden now but keeps its place: 14 % 7
    // = 0 puts it in the top slot.
    EXPECT_EQ(dialog.packageGroups[0]->button(14)->geometry(), QRect(W / 6 - 100, 180, 200, 50));
    EXPECT_EQ(shownIds(dialog, 1), range(0, 0));

    // A picture of the dialog with the skins, kept in the build tree to be looked at.
    QString error;
    ASSERT_TRUE(writeSkinPictures(appDir + "/images", &error)) << qPrintable(error);
    loadSkinPixmaps();
    const QString shots = screenshotDir();
    // grab() renders the widget without showing it, so the timer's on-screen check passes it by.
    const QPixmap picture = dialog.grab();
    EXPECT_EQ(picture.size(), dialog.size());
    EXPECT_TRUE(picture.save(shots + "/version_library.png"));
    v_SelectBox question(dialog.width() / 2 - 375, dialog.height() / 2 - 185, &dialog, 2);
    question.setText("是否开始下载该版本?");
    EXPECT_TRUE(question.grab().save(shots + "/version_library_question.png"));
}

TEST_F(VersionDialogTest, EachFolderKeepsItsPackagesUnderItsOwnTitle)
{
    // "abc" holds no packages; "def" and "ghi" do.
    server.set("/monitor/", UpdateServer::listing("/monitor/", {"abc/", "def/", "ghi/"}));
    server.set("/monitor/abc/", UpdateServer::listing("/monitor/abc/", {"V17/"}));
    // A folder that lists a file which is no package, unlike a folder without a listing. It must
    // still keep its column, or the packages of the next two would slide under the wrong titles.
    server.set("/monitor/abc/V17/", UpdateServer::listing("/monitor/abc/V17/", {"readme.txt"}));
    server.set("/monitor/def/", UpdateServer::listing("/monitor/def/", {"V17/"}));
    server.set("/monitor/def/V17/", UpdateServer::listing("/monitor/def/V17/", {"V17.1.rar"}));
    server.set("/monitor/ghi/", UpdateServer::listing("/monitor/ghi/", {"V17/"}));
    server.set("/monitor/ghi/V17/", UpdateServer::listing("/monitor/ghi/V17/", {"V17.2.rar", "V17.3.rar"}));

    VersionDownloadDialog dialog(mainWindow.get());
    EXPECT_EQ(dialog.columnTitles, QStringList({"abc", "def", "ghi"}));
    const int W = dialog.width();
    const struct {
        const char* name;
        int column;
    } expected[] = {{"V17.1.rar", 1}, {"V17.2.rar", 2}, {"V17.3.rar", 2}};
    for (const auto& e : expected) {
        QAbstractButton* button = packageButton(dialog, e.name);
        ASSERT_TRUE(button) << e.name;
        // At W = 1280 column 1 starts at x = 539 and column 2 at 213 + 852 - 100 = 965.
        EXPECT_EQ(button->geometry().x(), W / 6 + e.column * (W / 3) - 100) << e.name;
        EXPECT_EQ(dialog.packageGroups.value(e.column)->buttons().contains(button), true) << e.name;
    }
    EXPECT_EQ(dialog.packageGroups.size(), 3);
    EXPECT_TRUE(dialog.packageGroups[0]->buttons().isEmpty());
    EXPECT_EQ(dialog.lastPageGroup->buttons().size(), 3);
}

TEST_F(VersionDialogTest, SmallScreensGetTheSmallDialogAndBoxes)
{
    // Set before the dialog and the box are built, since their sizes are checked right after
    // construction.
    gShowW = 1024;
    gShowH = 768;
    serveOneFolder({"V17.1.rar"});
    VersionDownloadDialog dialog(mainWindow.get());
    EXPECT_EQ(dialog.size(), QSize(700, 500));
    v_SelectBox box(dialog.width() / 2 - 375, dialog.height() / 2 - 185, &dialog, 2);
    EXPECT_EQ(box.size(), QSize(420, 180));
    EXPECT_EQ(box.acceptButton()->geometry(), QRect(30, 105, 140, 60));
    EXPECT_EQ(box.rejectButton()->geometry(), QRect(240, 105, 140, 60));
}

TEST_F(VersionDialogTest, APackageIsDownloadedOffTheGuiThreadWhileTheNoteStaysUp)
{
    const QByteArray package(500000, 'z');
    serveOneFolder({"V17.0.1.tar.gz", "V17.0.1.tar.gz.sha256"});
    server.set("/monitor/abc/V17/V17.0.1.tar.gz", package);
    server.set("/monitor/abc/V17/V17.0.1.tar.gz.sha256", UpdateServer::sha256File(package, "V17.0.1.tar.gz"));
    VersionDownloadDialog dialog(mainWindow.get());
    dialog.show();
    QAbstractButton* button = packageButton(dialog, "V17.0.1.tar.gz");
    ASSERT_TRUE(button);
    // Held before the click, so the reply cannot arrive ahead of the note; the timer releases it
    // when it meets the box of kind 0.
    server.hold("/monitor/abc/V17/V17.0.1.tar.gz");

    button->click();
    // Question, note and outcome, in that order. The assertion also guards the indexes used below.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].kind, 2);
    EXPECT_EQ(seen[0].text, "是否开始下载该版本?");
    EXPECT_FALSE(seen[0].exitEnabled);
    // The note was up while the download ran: the GUI thread went on (the test's timer saw it and
    // let the server answer).
    EXPECT_EQ(seen[1].kind, 0);
    EXPECT_EQ(seen[1].text, "下载中...");
    EXPECT_FALSE(seen[1].exitEnabled);
    EXPECT_EQ(seen[2].kind, 1);
    EXPECT_EQ(seen[2].text, "下载成功\n重启后自动更新");
    EXPECT_EQ(readFile(appDir + "/newupdate.tar.gz"), package);
    EXPECT_EQ(archives().size(), 1);

    const LogLine archived = findLog("application directory archived as");
    const LogLine stored = findLog("stored as");
    // Both lines have to exist before their thread flags mean anything.
    ASSERT_FALSE(archived.text.isEmpty());
    ASSERT_FALSE(stored.text.isEmpty());
    EXPECT_FALSE(archived.guiThread);
    EXPECT_FALSE(stored.guiThread);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(dialog.exitButton->isEnabled());
}

TEST_F(VersionDialogTest, FailedOrDeclinedDownloadsChangeNothing)
{
    const QByteArray package(200000, 'y');
    serveOneFolder({"V17.2.0.tar.gz"});
    // Only 5000 of the 200000 bytes are served while the full size goes along with them, so the
    // status says success and only the length gives the failure away.
    server.set("/monitor/abc/V17/V17.2.0.tar.gz", UpdateServer::Reply{package.left(5000), 200, package.size()});
    VersionDownloadDialog dialog(mainWindow.get());
    dialog.show();

    // "NO": no download.
    answerYes = false;
    packageButton(dialog, "V17.2.0.tar.gz")->click();
    // The question alone: after "NO" neither the note nor an outcome box may follow.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(server.requests().contains("/monitor/abc/V17/V17.2.0.tar.gz"));
    EXPECT_TRUE(dialog.exitButton->isEnabled());

    // A truncated package, and the .tar the server does not have.
    answerYes = true;
    // Both rounds use the same dialog, so the first failure has to leave it fit for another
    // download. The hold is set anew for each name because the timer releases it every time.
    for (const QString& name : {QString("V17.2.0.tar.gz"), QString("V17.2.0.tar")}) {
        seen.clear();
        QAbstractButton* button = packageButton(dialog, name);
        ASSERT_TRUE(button) << qPrintable(name);
        server.hold("/monitor/abc/V17/" + name.toUtf8());
        button->click();
        ASSERT_EQ(seen.size(), 3) << qPrintable(name);
        EXPECT_EQ(seen[1].text, "下载中...");
        EXPECT_EQ(seen[2].text, "下载失败");
        expectUntouched();
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(VersionDialogTest, VersionEntryWarnsWhenTheServerStaysSilent)
{
    // Shortens the wait for a listing to one second, so the silent server does not stall the test
    // for long.
    VersionLibrary::listingWaitMs = 1000;
    server.setSilent(true);
    QPushButton entry("version Library");
    VersionDownloadDialog* holder = nullptr;
    VersionDownloadDialog::openFromVersionEntry(mainWindow.get(), holder, &entry);
    EXPECT_EQ(warnings, QStringList{"网络异常无法访问"});
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(entry.isEnabled());
}

TEST_F(VersionDialogTest, VersionEntryRunsTheDialogUntilItsExitButton)
{
    serveOneFolder({"V17.1.rar"});
    // Set before the call below, which comes back only when the dialog has ended; from then on the
    // timer presses the exit button as soon as it is on screen.
    closeDialog = true;
    QPushButton entry("version Library");
    VersionDownloadDialog* holder = nullptr;
    VersionDownloadDialog::openFromVersionEntry(mainWindow.get(), holder, &entry);
    EXPECT_TRUE(warnings.isEmpty());
    // The caller's pointer is null again after the dialog has run, so nothing is left pointing at
    // it.
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_TRUE(server.requests().contains("/monitor/abc/V17/"));
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first: the tests, and with them the server on its fixed port, start only in the next
    // call, whose result becomes the exit code.
    enterOwnNamespaces(argc, argv);
    return runSettingsPageTests(argc, argv);
}
