// Eight camera views of 1280 x 1024 grey file cameras with ten learned templates each: resident
// memory after set-up, a grab and a paint of every view (counter rss_MB, budget 400 MB for the
// whole program), and the time of one cycle pass's grabs of all eight cameras.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMutex>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVector>

#include <memory>
#include <vector>

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "camera/cammerwidget.h"
#include "vision/cammerframes.h"

namespace {

// Sets up the camera stack once, in a shared Rig, and then times only repeated grabs on it. The
// Rig fills a temporary directory with a database, frames and templates, sets the globals, loads
// the plug-ins and opens a channel and a view for each camera found, up to eight. Resident memory
// is read before the first view is made and after the last has grabbed and painted, so the timed
// loop adds nothing to the reported memory.
double residentMB()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field counts resident pages; taking 4096 bytes a page, 25600 pages give 100 MB.
    // Too few fields give -1, as does a failed open.
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : -1;
}

struct Rig {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    std::vector<std::unique_ptr<CameraChannel>> channels;  // the views' channels outlive them
    std::vector<std::unique_ptr<CammerWidget>> views;
    double rss = 0;
    double rssBefore = 0;

    Rig()
    {
        // Relative paths below, such as the cammer directories, now land in the temporary
        // directory.
        QDir::setCurrent(dir.path());
        qputenv("MOULDMON_FILECAM_DIR", dir.filePath("cams").toUtf8());
        gShowW = 1920;
        gShowH = 1080;
        gDNum = 2;
        gTempNum = 10;
        pMutexSaveFail = new QMutex;
        gpWPara = new WizardPara;
        gpWParaBak = new WizardPara;
        CameraServices::record = [](const QString&) {};
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName(dir.filePath("PARAM.db"));
        db.open();
        QSqlQuery q(db);
        const int w = 1280, h = 1024;
        QImage frame(w, h, QImage::Format_Grayscale8);
        // Stores the low byte of x xor y: x = 300, y = 5 gives 297, stored as 41.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame.scanLine(y)[x] = uchar((x ^ y) & 0xff);
        QImage templ = frame.convertToFormat(QImage::Format_Indexed8, CammerFrames::GreyTable());
        for (int c = 0; c < 8; ++c) {
            q.exec(QString("create table cammer%1(name text, value text)").arg(c));
            const QString serial = QString("BENCHCAM%1").arg(c);
            QDir().mkpath(dir.filePath("cams/" + serial));
            frame.save(dir.filePath("cams/" + serial + "/frame.png"));
            // ten templates a camera: five for each of the two detection points
            for (int d = 0; d < 2; ++d) {
                // Directories count from one and tables from zero: c = 0, d = 1 makes cammer12
                // beside table cammer0.
                QDir().mkpath(QString("cammer%1%2").arg(c + 1).arg(d + 1));
                for (int t = 0; t < 5; ++t)
                    templ.save(CammerFrames::TemplatePath(c, d, t));
            }
        }
        // the benchmark runs from build/bench; the plug-ins are in build/Plugins/Cameras
        CameraManager::pluginRoot = QCoreApplication::applicationDirPath() + "/..";
        CameraManager::_instance = new CameraManager;
        CameraManager::_instance->loadPlugins();
        CameraManager::_instance->findCameras();
        rssBefore = residentMB();
        for (int c = 0; c < CameraManager::_instance->cameras.size() && c < 8; ++c) {
            channels.push_back(CameraManager::_instance->openChannel(c, CameraManager::_instance->cameras[c]));
            views.emplace_back(new CammerWidget(nullptr, *channels.back()));
            CammerWidget* v = views.back().get();
            v->UpdateImage();
            v->resize(960, 540);
            QImage screen(960, 540, QImage::Format_RGB32);
            // Paints without showing a window, so memory that painting takes and keeps is in the
            // second reading.
            v->render(&screen);
        }
        rss = residentMB();
    }
    // Runs before the members are destroyed, so the process has left the directory when
    // QTemporaryDir removes it.
    ~Rig() { QDir::setCurrent(previous); }
};

Rig& rig()
{
    static Rig r;
    return r;
}

void BM_EightViewsGrab(benchmark::State& state)
{
    Rig& r = rig();
    // Fewer cameras leave fewer views, and the figures would then not be for eight.
    if (r.views.size() != 8) {
        state.SkipWithError("eight file cameras did not open (filecamera plug-in built?)");
        return;
    }
    for (auto _ : state)
        for (auto& v : r.views)
            benchmark::DoNotOptimize(v->UpdateImage());
    state.counters["rss_MB"] = r.rss;
    state.counters["views_MB"] = r.rss - r.rssBefore;
    state.counters["budget_MB"] = 400;
}
BENCHMARK(BM_EightViewsGrab)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Read when QApplication is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
