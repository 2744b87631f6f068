/*
 * Fills the process-wide globals that the rest of the program uses: kernel version, LED
 * descriptor, mutexes and skin pictures. It also paces the splash screen while network cards and
 * cameras come up, and records version and camera count in a JSON file. Relative paths make the
 * picture, script and configuration steps depend on the working directory.
 */
#include "app/startup.h"

#include "app/commandrunner.h"
#include "app/globals.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPixmap>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

void readKernelVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        linux_kernel_proc_version.clear();
        return;
    }
    QByteArray text = file.readAll();
    const int zero = text.indexOf('\0');
    // Without a zero byte indexOf() gives -1 and the whole text is kept, its line end included.
    if (zero >= 0)
        text.truncate(zero);
    linux_kernel_proc_version = QString::fromUtf8(text);
}

void openLedDevice(const QString& path)
{
    // A bare descriptor outlives this function, which a local QFile would not allow. Nothing here
    // closes it.
    gfLED = ::open(QFile::encodeName(path).constData(), O_RDWR);
    if (gfLED < 0)
        qInfo("%s is not available, LED and backlight switching is off", qUtf8Printable(path));
}

// Has to run before anything locks one of these. Each call makes new objects, so a second call
// would swap mutexes that other threads may be holding.
void createMutexes()
{
    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (int i = 0; i < 8; ++i) {
        pMutex[i] = new QMutex;
        phttpMutex[i] = new QMutex;
        isImageFill[i] = false;
    }
}

void loadSkinPixmaps()
{
    // QPixmap needs the GUI application object to exist already. A picture that cannot be loaded
    // gives a null pixmap, but the pointer itself is still valid.
    auto load = [](const char* file) { return new QPixmap(QString::fromLatin1(file)); };
    gpPixmapLogo = load("./images/logo.bmp");
    gpPixmapBG = load("./images/background.png");
    gpPixmapTitle = load("./images/title.png");
    gpPixmapLine = load("./images/line.png");
    gpPixmapEdit = load("./images/edit.png");
    gpPixmapSlideru = load("./images/slideru.png");
    gpPixmapSliderd = load("./images/sliderd.png");
    gpPixmapSlidert = load("./images/slidert.png");
    gpPixmapButton[0] = load("./images/buttonu.png");
    gpPixmapButton[1] = load("./images/buttond.png");
    // The index runs against the file names: 0 holds OUT1 and 1 holds OUT0.
    gpPixmapOUT[0] = load("./images/OUT1.png");
    gpPixmapOUT[1] = load("./images/OUT0.png");
    // The order of this list fixes the index of each picture in gpPixmapMove.
    static const char* const moves[7] = {"./images/Origin.png",        "./images/MoveUp.png",
                                         "./images/MoveDown.png",      "./images/MoveLeft.png",
                                         "./images/MoveRight.png",     "./images/EnlargeScale.png",
                                         "./images/ReductionScale.png"};
    for (int i = 0; i < 7; ++i)
        gpPixmapMove[i] = load(moves[i]);
}

void waitForNetworkAndCameras(const std::function<void(int, const QString&)>& showStep,
                              const std::function<void()>& sleepOneSecond)
{
    // The script runs in the background; whether it could start changes nothing here.
    CommandRunner::startDetached({"python3", "./vez_net/rovid20_upnetcard.py"});
    for (int step = 6; step <= 10; ++step) {
        sleepOneSecond();
        showStep(step, "配置网卡中...");
    }
    int step = 15;
    showStep(step, "等待相机开启...");
    for (int i = 1; i <= 10; ++i) {
        sleepOneSecond();
        // A round adds 3, or 2 when i is a multiple of 3: 18, 21, 23, 26, 29, 31, 34, 37, 39, 42.
        // Seven threes and three twos make the 27 from 15 to 42.
        step += 2;
        if (i % 3 != 0)
            step += 1;
        showStep(step, "等待相机开启...");
    }
}

void writeVersionToJson()
{
    const QString path = QString("./") + "vez_net/config.json";
    QJsonObject config;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        // A missing file or text that is no JSON object gives an empty object, and the file is
        // then written with just the two keys below.
        config = QJsonDocument::fromJson(in.readAll()).object();
        in.close();
    }
    // Written to a temporary file and renamed, so a failed write never leaves a cut file behind.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    config.insert("version", QString::fromLatin1(kMouldmonVersion));
    config.insert("camcount", numCamera);
    out.write(QJsonDocument(config).toJson(QJsonDocument::Indented));
    // The new content takes the file's name only here; after a write error commit() fails and the
    // old file stays.
    out.commit();
}
