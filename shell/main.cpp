// Start-up of the mould monitor: opens the I/O board with clamping prohibited before anything
// else, prepares the shared state, shows the splash while the network cards and cameras come up,
// builds the main window and runs the event loop.

#include "app/commandrunner.h"
#include "app/logmanager.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "cycle/countallcamera.h"
#include "machine/mouldmachine.h"
#include "network/network.h"
#include "shell/cleanstop.h"
#include "shell/mapplication.h"
#include "shell/ravuzurovi.h"
#include "widgets/splashframe.h"
#include "widgets/toolkitfont.h"

#include <QFile>
#include <QTextCodec>
#include <QThread>

#include <malloc.h>
#include <sys/io.h>

int main(int argc, char** argv)
{
    // Keep OpenCV's large temporaries in the heap instead of handing them back to the system on
    // every detection call.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);

    // First of all, before the application object, the splash, the graphics and the fonts, and
    // before anything may wait: the board polled with clamping prohibited, by the contact types of
    // this machine as far as the start can tell (its word is guarded by the mutexes). The port and
    // its polling thread need no application object; the machine owns the port until the stop.
    // The waits below keep the polling thread's heartbeat fresh.
    createMutexes();
    MouldMachine* machine = new MouldMachine;
    machine->openBoard();

    readKernelVersion();
    qRegisterMetaType<CountAllCamera>("CountAllCamera");
#if defined(__x86_64__) || defined(__i386__)
    (void)iopl(3); // only the panel's own board drivers need it; refusal is harmless
#endif
    openLedDevice();

    if (!MApplication::_instance)
        MApplication::_instance = new MApplication(argc, argv);
    installToolkitFont();

    g_splashframe = new SplashFrame;
    g_splashframe->flushstep(0, "启动...");
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    if (!LogManager::__instance)
        LogManager::__instance = new LogManager(nullptr);
    CleanStop::install();
    CleanStop::closeBoard = [machine] { machine->closeBoard(); };
    if (!isOpen_Env()) {
        waitForNetworkAndCameras([](int step, const QString& text) { g_splashframe->flushstep(step, text); },
                                 [] {
                                     QThread::sleep(1);
                                     MouldMachine::keepBoardPolled();
                                 });
    }
    g_splashframe->flushstep(50, "相机等待完毕...");

    qInfo("%s %s %s", "*********************** application", kMouldmonVersion, "***********************");
    FillTextTable();
    loadSkinPixmaps();
    g_splashframe->flushstep(60, "加载应用程序...");
    gAppDirPath = QCoreApplication::applicationDirPath();

    gpWin = new RaVuZurovi(nullptr, machine);
    g_splashframe->flushstep(90, gaLanStr[651][gLan]);
    writeVersionToJson();

    if (!KVN_NETMN::__instance)
        KVN_NETMN::__instance = new KVN_NETMN;
    KVN_NETMN::__instance->InitStart();

    // The board is polled since the start of main; from here on its input changes run the cycle.
    machine->connectBoardInputs();
    gpWin->showFullScreen();
    g_splashframe->flushstep(100, gaLanStr[652][gLan]);
    g_splashframe->finish(gpWin);
    g_splashframe->deleteLater();
    g_splashframe = nullptr;

    CommandRunner::startDetached({"notify-send", "监视器已开启"});
    CleanStop::startupComplete();
    return MApplication::exec();
}
