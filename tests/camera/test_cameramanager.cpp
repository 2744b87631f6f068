// Camera plug-in loading, the camera order kept in SN.db and the file camera plug-in, loaded
// from Plugins/Cameras of the build tree with QPluginLoader.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "app/globals.h"
#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "filecamtest.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

// Exercises camera discovery, ordering by stored serial numbers, saving to SN.db and the frames a
// file camera delivers. ManagerTest redirects the camera services into lists and, through start(),
// rewrites SN.db and takes a new manager through loading, finding and sorting, an order that
// matters because sorting needs both the stored and the found list. FileCameraTest builds on that
// to open one camera by serial number and grab frames while the test changes files in the camera's
// folder.
const QString X = "CCCC0001";
const QString Y = "AAAA0002";
const QString Z = "BBBB0003";

// Makes a list entry without a camera folder, so sorting and saving can be tested alone. The index
// tells apart entries whose serial numbers are equal.
_cameraInfo record(const QString& serial, int index = 0)
{
    _cameraInfo info;
    info.index = index;
    info.pluginName = "FileCamera";
    info.setSerialNumber(serial);
    return info;
}

// Reduces a camera list to its serial numbers, so that one comparison checks both content and
// order.
QStringList serials(const QVector<_cameraInfo>& list)
{
    QStringList out;
    for (const _cameraInfo& i : list)
        out << i.serialNumber();
    return out;
}

// Scratch application folder with file cameras below cams/ and a fresh SN.db.
class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be set before start() looks for cameras, since it names the folder that addCamera
        // fills.
        env = std::make_unique<ScopedEnv>("MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8());
        records.clear();
        questions.clear();
        CameraServices::record = [this](const QString& t) { records << t; };
        // Answers NO unless a test installs its own callback, so checkCameraCount leaves SN.db as
        // it was.
        CameraServices::ask = [this](const QString& t) {
            questions << t;
            return false;
        };
        // Language 1 selects the second column of gaLanStr; the short marker texts let a test tell
        // which question was asked.
        gLan = 1;
        gaLanStr[134][1] = "text134";
        gaLanStr[360][1] = "text360";
    }
    void TearDown() override
    {
        // Destroyed here and not with the members: records and questions are declared after
        // manager and would be gone before it, while the callbacks still write to them.
        manager.reset();
        // The callbacks are global and capture this fixture, so they must not outlive it.
        CameraServices::record = nullptr;
        CameraServices::ask = nullptr;
    }
    // One folder per camera, named after its serial number. Returns void because ASSERT_TRUE can
    // only be used in such a function.
    void addCamera(const QString& serial, QColor colour = Qt::gray)
    {
        ASSERT_TRUE(saveImage(dir.file("cams/" + serial + "/a.png"), flatImage(64, 48, colour)));
    }
    // Row k of SN.db gets sn[k]; a shorter list leaves rows out, which loading then adds as "0".
    // The fixture owns the returned manager, and the next start() call destroys it.
    CameraManager& start(const QStringList& sn)
    {
        // The previous manager goes first, before SN.db is removed and written anew.
        manager.reset();
        EXPECT_TRUE(writeSnDb(sn));
        manager.reset(newBuildTreeManager());
        // loadCameraSN fills storedSN and findCameras fills cameras; sortCamera then arranges the
        // second by the first.
        manager->loadCameraSN();
        manager->findCameras();
        manager->sortCamera();
        return *manager;
    }

    ScratchDir dir;
    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<CameraManager> manager;
    QStringList records;
    QStringList questions;
};

} // namespace

TEST_F(ManagerTest, LoadsTheFileCameraPluginFromThePluginDirectory)
{
    addCamera(Y);
    addCamera("short"); // under 8 characters: not a camera
    // "0" is too short for a serial number, so nothing is stored and the found order stands.
    CameraManager& m = start({"0", "0", "0", "0", "0", "0", "0", "0"});
    // Stops the test here on failure, because the next line reads plugins[0].
    ASSERT_EQ(m.plugins.size(), 1) << "build the filecamera target first";
    EXPECT_EQ(m.plugins[0]->pluginName(), "FileCamera");
    EXPECT_EQ(serials(m.cameras), QStringList({Y}));
    EXPECT_FALSE(m.noRealCamera);
    EXPECT_EQ(m.cameras[0].pluginName, "FileCamera");
}

TEST_F(ManagerTest, OrdersFoundCamerasByStoredSerialNumbers)
{
    // Found in folder-name order Y, Z, X; stored X, Y.
    addCamera(X);
    addCamera(Y);
    addCamera(Z);
    CameraManager& m = start({X, Y, "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(m.storedSN.toList(), QStringList({X, Y}));
    // X and Y move to the front in stored order; Z has no stored number and follows them.
    EXPECT_EQ(serials(m.cameras), QStringList({X, Y, Z}));
    // Stored 2, found 3: the changed-camera-set question (answered NO: nothing stored).
    m.checkCameraCount();
    EXPECT_EQ(questions, QStringList({"text360"}));
    // Row 2 would hold Z if the answer had been YES.
    EXPECT_EQ(readSnDb().mid(0, 3), QStringList({X, Y, "0"}));
}

TEST_F(ManagerTest, LoadingSkipsShortValuesAndInsertsMissingRows)
{
    // Only rows 0 to 3 exist. "1234567" has seven characters, one too few, so X and Y become
    // neighbours in storedSN although they come from rows 0 and 3.
    CameraManager& m = start({X, "0", "1234567", Y});
    EXPECT_EQ(m.storedSN.toList(), QStringList({X, Y}));
    // Rows 4 to 7 were added as "0", while the short value in row 2 is left as it was.
    EXPECT_EQ(readSnDb(), QStringList({X, "0", "1234567", Y, "0", "0", "0", "0"}));
}

TEST_F(ManagerTest, SortTable)
{
    struct Case {
        QStringList stored, found, expected;
    };
    // In the second case "UNKNOWN1" matches no camera and takes no place in the result, so Y, the
    // next stored number, comes first.
    const std::vector<Case> cases = {
        {{X, Y}, {Y, Z, X}, {X, Y, Z}},
        {{"UNKNOWN1", Y}, {X, Y}, {Y, X}},
        // duplicates of a stored number all move, the later one first; the second stored copy
        // then finds nothing
        {{X, X}, {Y, X, Z, X}, {X, X, Y, Z}},
        // exact comparison: a case difference does not match
        {{"cccc0001"}, {Y, X}, {Y, X}},
    };
    // Needs no plug-ins, as the test fills storedSN and cameras by hand.
    CameraManager m;
    for (const Case& c : cases) {
        m.storedSN = c.stored.toVector();
        m.cameras.clear();
        for (int i = 0; i < c.found.size(); ++i)
            m.cameras << record(c.found[i], i);
        m.sortCamera();
        EXPECT_EQ(serials(m.cameras), c.expected) << c.stored.join(",").toStdString();
    }
    // the later of two equal serial numbers comes first
    m.storedSN = {X};
    m.cameras = {record(X, 1), record(Y, 2), record(X, 3)};
    m.sortCamera();
    // Both entries have serial number X, so only the index shows which came first: 3, then 1, with
    // Y behind them.
    EXPECT_EQ(m.cameras[0].index, 3);
    EXPECT_EQ(m.cameras[1].index, 1);
}

TEST_F(ManagerTest, SavingWritesRowsAndRecords)
{
    CameraManager& m = start({"0", "0", "0", "0", "0", "0", "0", "0"});
    m.cameras = {record(X), record(Y), record(Z)};
    // Takes the stored numbers over from the camera list. start() left storedSN empty, and
    // saveCameraSN writes storedSN, not cameras.
    m.resetCameraSN();
    m.saveCameraSN();
    EXPECT_EQ(readSnDb(), QStringList({X, Y, Z, "0", "0", "0", "0", "0"}));
    // Records count from 1 while the row names count from 0, and the five unused rows leave no
    // record.
    EXPECT_EQ(records, QStringList({"Save SN 1: " + X, "Save SN 2: " + Y, "Save SN 3: " + Z}));

    // renumbering: order 2, 0, 1 over X, Y, Z stores Z, X, Y; the list stays
    m.resortCameraSN({2, 0, 1});
    // Entry k of the order is the list position of the camera for row k: row 0 gets cameras[2],
    // which is Z, row 1 gets X and row 2 gets Y.
    EXPECT_EQ(readSnDb().mid(0, 3), QStringList({Z, X, Y}));
    EXPECT_EQ(serials(m.cameras), QStringList({X, Y, Z}));
}

TEST_F(ManagerTest, SerialNumbersAreStoredAsDataNotStatements)
{
    CameraManager& m = start({"0", "0", "0", "0", "0", "0", "0", "0"});
    const QString hostile = "x', value='y"; // would rewrite every row if pasted into the SQL
    m.storedSN = {hostile + "12345678"};
    m.saveCameraSN();
    // The quotes come back unchanged in row 0 and the other seven rows keep "0", so the value was
    // handled purely as data.
    EXPECT_EQ(readSnDb(), QStringList({hostile + "12345678", "0", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(ManagerTest, CameraCountQuestion)
{
    addCamera(X);
    addCamera(Y);
    // stored 2, found 2: no question; stored 0: no question
    start({X, Y, "0", "0", "0", "0", "0", "0"}).checkCameraCount();
    start({"0", "0", "0", "0", "0", "0", "0", "0"}).checkCameraCount();
    // Covers both calls above, as the list is not cleared between them.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(readSnDb(), QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}));

    // no real camera: text 134; YES stores the found order (no reboot asked for)
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    // Replaces the fixture's NO answer for the rest of this test.
    CameraServices::ask = [this](const QString& t) {
        questions << t;
        return true;
    };
    CameraManager& m = start({"0", "0", "0", "0", "0", "0", "0", "0"});
    // Set by hand: the list still holds the two file cameras, so YES has an order to store.
    m.noRealCamera = true;
    m.checkCameraCount();
    EXPECT_EQ(questions, QStringList({"text134"}));
    EXPECT_EQ(readSnDb().mid(0, 3), QStringList({Y, X, "0"})); // folder-name order
    EXPECT_FALSE(QFile::exists(dir.file("commands.log")));
}

TEST_F(ManagerTest, ChangedCameraSetYesStoresAndReboots)
{
    addCamera(X);
    // The reboot command ends up in this file, where the test can read it.
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    int flushes = 0;
    CameraServices::flushAll = [&] { ++flushes; };
    CameraServices::ask = [](const QString&) { return true; };
    // Two numbers stored but one camera found, so the counts differ and the question is asked.
    CameraManager& m = start({X, Y, "0", "0", "0", "0", "0", "0"});
    m.checkCameraCount();
    // TearDown does not reset this callback, and it refers to the local variable flushes.
    CameraServices::flushAll = nullptr;
    // The stored list is rebuilt from the found cameras: X stays, and the row that held Y falls
    // back to "0".
    EXPECT_EQ(readSnDb().mid(0, 2), QStringList({X, "0"}));
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(readFile(dir.file("commands.log")), QByteArray("reboot\n"));
}

TEST_F(ManagerTest, CreatesCameraObjectsOnlyForKnownPlugins)
{
    addCamera(X);
    CameraManager& m = start({});
    ASSERT_EQ(m.cameras.size(), 1);
    std::unique_ptr<CameraInterface> cam(m.createCamera(m.cameras[0]));
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->open());
    // A copy that differs only in the plug-in name, so the null result can have no other cause.
    _cameraInfo other = m.cameras[0];
    other.pluginName = "NoSuchPlugin";
    EXPECT_EQ(m.createCamera(other), nullptr);
    // a serial number that would leave the camera root is refused
    _cameraInfo escape = m.cameras[0];
    escape.setSerialNumber("../../../etc");
    EXPECT_EQ(m.createCamera(escape), nullptr);
}

// ---- file camera frames ----

class FileCameraTest : public ManagerTest
{
protected:
    // Starts a new manager, so a camera from an earlier call should be gone by then. The serial
    // number needs at least 8 characters to be found.
    std::unique_ptr<CameraInterface> openCamera(const QString& serial, bool colour)
    {
        CameraManager& m = start({});
        for (const _cameraInfo& info : qAsConst(m.cameras)) {
            if (info.serialNumber() != serial)
                continue;
            std::unique_ptr<CameraInterface> cam(m.createCamera(info));
            // Set before opening, because the mode decides how many bytes a pixel takes in the
            // caller's buffer: one for grey, four for colour.
            cam->setColorMode(colour);
            EXPECT_TRUE(cam->open());
            return cam;
        }
        // ADD_FAILURE and not FAIL, which would need a function returning void.
        ADD_FAILURE() << "no camera " << serial.toStdString();
        return nullptr;
    }
    QString folder(const QString& serial) const { return dir.file("cams/" + serial); }
};

TEST_F(FileCameraTest, ServesPicturesInNameOrderRoundAndRound)
{
    // Saved before a.png, so the expected order can only come from the names.
    ASSERT_TRUE(saveImage(folder(X) + "/b.png", flatImage(40, 30, QColor(20, 20, 20))));
    ASSERT_TRUE(saveImage(folder(X) + "/a.png", flatImage(40, 30, QColor(10, 10, 10))));
    // another size: scaled to the frame size that the first picture fixed
    ASSERT_TRUE(saveImage(folder(X) + "/c.bmp", flatImage(80, 10, QColor(30, 30, 30))));
    auto cam = openCamera(X, false);
    int w = 0, h = 0;
    cam->getSize(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // Grey frames take one byte per pixel, here 40 * 30 = 1200.
    std::vector<uchar> frame(size_t(w * h));
    QList<int> seen;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(cam->grab(frame.data()));
        seen << frame[0];
        // First and last pixel agree, so the scaled 80 x 10 picture fills the whole frame too.
        EXPECT_EQ(frame.back(), frame[0]);
    }
    // Five grabs over three pictures: after c.bmp the camera starts again at a.png.
    EXPECT_EQ(seen, QList<int>({10, 20, 30, 10, 20}));
    int fps = -1;
    cam->getFps(&fps);
    // Without a file named fps in the folder the rate is 5.
    EXPECT_EQ(fps, 5);
}

TEST_F(FileCameraTest, FramePngWinsAndIsReadAgainWhenChanged)
{
    ASSERT_TRUE(saveImage(folder(X) + "/a.png", flatImage(16, 8, QColor(10, 10, 10))));
    ASSERT_TRUE(saveImage(folder(X) + "/frame.png", flatImage(16, 8, QColor(100, 100, 100))));
    auto cam = openCamera(X, false);
    std::vector<uchar> frame(16 * 8);
    ASSERT_TRUE(cam->grab(frame.data()));
    EXPECT_EQ(frame[0], 100);
    // A second grab shows that frame.png does not take turns with a.png.
    ASSERT_TRUE(cam->grab(frame.data()));
    EXPECT_EQ(frame[0], 100);

    QImage changed = flatImage(16, 8, QColor(200, 200, 200));
    changed.setPixel(3, 3, qRgb(0, 0, 0)); // another file size as well
    ASSERT_TRUE(saveImage(folder(X) + "/frame.png", changed));
    QFile f(folder(X) + "/frame.png");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moves the file time ahead, so the change shows even if both saves fall within the clock
    // resolution of the file system.
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    ASSERT_TRUE(cam->grab(frame.data()));
    EXPECT_EQ(frame[0], 200);
    // The black pixel at column 3, row 3 of a frame 16 wide is byte 51.
    EXPECT_EQ(frame[3 * 16 + 3], 0);

    // frame.png removed: the folder's pictures again
    ASSERT_TRUE(QFile::remove(folder(X) + "/frame.png"));
    ASSERT_TRUE(cam->grab(frame.data()));
    EXPECT_EQ(frame[0], 10);
}

TEST_F(FileCameraTest, GreyOrColourFollowsColourMode)
{
    ASSERT_TRUE(saveImage(folder(X) + "/a.png", flatImage(8, 4, QColor(255, 0, 0))));
    {
        // The block ends this camera's life before the next openCamera call replaces its manager.
        auto cam = openCamera(X, true);
        std::vector<uchar> frame(8 * 4 * 4);
        ASSERT_TRUE(cam->grab(frame.data()));
        // red, green, blue, unused
        EXPECT_EQ(frame[0], 255);
        EXPECT_EQ(frame[1], 0);
        EXPECT_EQ(frame[2], 0);
        // Byte 124 of 128 is the red value of the last pixel.
        EXPECT_EQ(frame[frame.size() - 4], 255);
    }
    {
        auto cam = openCamera(X, false);
        std::vector<uchar> frame(8 * 4);
        ASSERT_TRUE(cam->grab(frame.data()));
        // qGray weighs red by 11/32, so pure red gives 87.
        EXPECT_EQ(frame[0], qGray(255, 0, 0));
    }
}

TEST_F(FileCameraTest, LostFileReportsLossUntilRemovedAndReconnected)
{
    ASSERT_TRUE(saveImage(folder(X) + "/a.png", flatImage(8, 4, QColor(50, 50, 50))));
    auto cam = openCamera(X, false);
    QSignalSpy lost(cam.get(), SIGNAL(sigCameraLost()));
    std::vector<uchar> frame(8 * 4);
    ASSERT_TRUE(cam->grab(frame.data()));

    // The file's presence alone signals the loss; it is empty.
    ASSERT_TRUE(writeFile(folder(X) + "/lost", ""));
    EXPECT_FALSE(cam->grab(frame.data()));
    EXPECT_FALSE(cam->grab(frame.data()));
    // Lets a queued signal arrive before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(lost.count(), 1); // once per loss
    EXPECT_FALSE(cam->reconnect());

    ASSERT_TRUE(QFile::remove(folder(X) + "/lost"));
    EXPECT_FALSE(cam->grab(frame.data())); // still lost until reconnected
    EXPECT_TRUE(cam->reconnect());
    EXPECT_TRUE(cam->grab(frame.data()));
    EXPECT_EQ(frame[0], 50);

    // a second loss is reported again
    ASSERT_TRUE(writeFile(folder(X) + "/lost", ""));
    EXPECT_FALSE(cam->grab(frame.data()));
    QCoreApplication::processEvents();
    EXPECT_EQ(lost.count(), 2);
}

// A camera streaming at a low rate takes one picture per trigger file, which it removes.
TEST_F(FileCameraTest, ATriggerFileTakesOnePicture)
{
    ASSERT_TRUE(saveImage(folder(X) + "/a.png", flatImage(8, 4, QColor(50, 50, 50))));
    // One picture in 1000 seconds, so no further picture falls due by time during the test.
    ASSERT_TRUE(writeFile(folder(X) + "/fps", "0.001"));
    auto cam = openCamera(X, false);
    std::vector<uchar> frame(8 * 4);
    ASSERT_TRUE(cam->grab(frame.data()));  // the picture when it opens
    EXPECT_FALSE(cam->grab(frame.data()));

    ASSERT_TRUE(writeFile(folder(X) + "/trigger", ""));
    EXPECT_TRUE(cam->grab(frame.data()));
    EXPECT_FALSE(QFile::exists(folder(X) + "/trigger"));
    // The trigger is used up by one picture.
    EXPECT_FALSE(cam->grab(frame.data()));
}

TEST_F(FileCameraTest, FolderWithoutPicturesDoesNotOpen)
{
    QDir().mkpath(folder(X));
    ASSERT_TRUE(writeFile(folder(X) + "/notes.txt", "x"));
    CameraManager& m = start({});
    // The folder name alone makes it a camera in the list; the lack of pictures only shows when it
    // is opened.
    ASSERT_EQ(m.cameras.size(), 1);
    std::unique_ptr<CameraInterface> cam(m.createCamera(m.cameras[0]));
    ASSERT_TRUE(cam);
    EXPECT_FALSE(cam->open());
}

// Runs the tests with a QApplication, since processEvents needs an application object.
int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}
