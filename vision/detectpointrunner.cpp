/*
 * Runs the detection of one point of one camera on a picture file, with parameters, ROIs and
 * templates read from disk. load builds the parameter record, the frame buffers, the ROI model and
 * the engine, in that order, since each needs what came before. run then pushes the kept picture
 * through the engine, whose hooks collect results and record texts in this object. setScreen has
 * to precede load, which derives the display scale from it.
 */
#include "vision/detectpointrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstring>

#include "app/wizardpara.h"
#include "vision/cammerframes.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/framepixels.h"

DetectPointRunner::DetectPointRunner() = default;

DetectPointRunner::~DetectPointRunner() = default;

void DetectPointRunner::setScreen(int width, int height)
{
    m_screenW = width;
    m_screenH = height;
}

bool DetectPointRunner::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool DetectPointRunner::load(const QString& paramDb, const QString& templateDir, const QString& imageFile,
                             int camera, int point)
{
    // The engine goes first because it was built on raw pointers to the model and view that are
    // replaced below. It also makes run return false after a failed load.
    m_engine.reset();
    m_results.clear();
    m_records.clear();
    m_skipped.clear();
    m_error.clear();
    if (camera < 0 || camera > 7 || point < 0 || point > 7)
        return fail(QStringLiteral("camera and point must lie in 0..7"));
    if (m_screenW <= 0 || m_screenH <= 0)
        return fail(QStringLiteral("bad screen size"));
    m_camera = camera;
    m_point = point;

    const QImage picture(imageFile);
    if (picture.isNull())
        return fail(QStringLiteral("cannot read the image %1").arg(imageFile));
    if (!QFileInfo(paramDb).isFile())
        return fail(QStringLiteral("cannot find %1").arg(paramDb));

    // A private copy: loading the ROI model repairs missing rows, which must not touch the file.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("cannot make a scratch folder"));
    const QString copy = scratch.filePath(QStringLiteral("PARAM.db"));
    if (!QFile::copy(paramDb, copy))
        return fail(QStringLiteral("cannot copy %1").arg(paramDb));

    const int w = picture.width();
    const int h = picture.height();
    const QSize screen(m_screenW, m_screenH);
    m_para = std::make_unique<WizardPara>();
    m_view = std::make_unique<CammerViewData>();
    m_model = std::make_unique<CammerSingleton>(camera);
    bool loaded = false;
    // A unique name keeps several runners from sharing or closing each other's connection.
    const QString connection = QStringLiteral("detectpoint-%1").arg(QUuid::createUuid().toString());
    {
        // The inner block ends the life of db before removeDatabase, which Qt requires to release
        // the connection without a warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        if (db.open()) {
            m_para->LoadFromDatabase(db);
            m_para->RangeCheck();
            // Needs the parameters just read for colour and template count. Buffers exist for
            // points 0 to point, so point 3 allocates four sets.
            m_view->AllocateFrames(w, h, m_para->colorCamera != 0, point + 1, std::clamp(m_para->tempNum, 1, 100));
            // The scale is display pixels per picture pixel: a 1920 wide screen and a 640 wide
            // picture give 3.0.
            loaded = m_model->LoadFromDatabase(db, screen, float(m_screenW) / w, float(m_screenH) / h,
                                               m_view->activeMasks);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Also reached when the copy could not be opened, as loaded then stays false.
    if (!loaded)
        return fail(QStringLiteral("cannot read the camera table of %1").arg(paramDb));
    m_view->cameraNo = camera;
    m_view->activeModel = m_model.get();
    m_view->context.para = m_para.get();
    m_view->context.screen = screen;
    m_view->context.grayHue = m_para->grayChannel;

    // The frame, templates and ignore points as the camera view has them: a colour camera
    // delivers 32-bit pixels and detects on their grey or hue plane, a missing first template
    // is replaced by the stand-in picture, which no region is compared with.
    const bool colour = m_para->colorCamera != 0;
    const QByteArray pixels = FramePixels(picture, QSize(w, h), colour);
    m_frame.assign(pixels.constBegin(), pixels.constEnd());
    const QDir dir(templateDir);
    m_templates = 0;
    // The file number is the template index, so gaps stay: with template0.bmp and template2.bmp
    // the count is 2 and entry 1 remains invalid.
    for (int i = 0; i < int(m_view->templates[point].size()); ++i) {
        const QString file = dir.filePath(QStringLiteral("template%1.bmp").arg(i));
        if (!QFileInfo(file).isFile())
            continue;
        if (!CammerFrames::LoadTemplate(file, w, h, colour, m_view->templates[point][i])) {
            // A file that does not fit is noted and passed over; the load itself still succeeds.
            m_skipped << QStringLiteral("%1 is not %2 x %3 %4").arg(file).arg(w).arg(h).arg(colour ? "32-bit" : "8-bit");
            continue;
        }
        m_view->templateValid[point][i] = 1;
        ++m_templates;
    }
    // Set before StandInTemplate, which adds one to it, and read back after: without any usable
    // file the count goes from 0 to 1.
    m_view->templateCount[point] = m_templates;
    m_view->StandInTemplate(point);
    m_templates = m_view->templateCount[point];
    CammerFrames::LoadIgnorePoint(dir.filePath(QStringLiteral("ignorepoint.bmp")), w, h, m_view->ignoreMask[point]);

    // Train only the point asked for.
    const int detectOn[8] = {m_para->detectOn[0], m_para->detectOn[1], m_para->detectOn[2], m_para->detectOn[3],
                             m_para->detectOn[4], m_para->detectOn[5], m_para->detectOn[6], m_para->detectOn[7]};
    std::fill(m_para->detectOn, m_para->detectOn + 8, 0);
    m_para->detectOn[point] = 1;
    m_engine = std::make_unique<CammerRecong>(m_model.get(), m_view.get());
    // Put back once the engine is built, because the context points to this same record and should
    // show the stored flags again.
    std::copy(detectOn, detectOn + 8, m_para->detectOn);

    // The hooks capture this object's address, so it must stay in place while the engine lives.
    // They are set after construction and catch nothing from the constructor.
    m_engine->hooks.currentDetect = [this] { return m_point; };
    m_engine->hooks.insertRecord = [this](const QString& t) { m_records << t; };
    m_engine->hooks.publish = [this](const param_roi& r) { m_results.push_back(r); };
    return true;
}

bool DetectPointRunner::run()
{
    // False here means nothing is loaded, and false at the end means NG, so the result of load
    // tells the two apart.
    if (!m_engine)
        return false;
    m_results.clear();
    m_records.clear();
    // Starting from the kept picture makes repeated runs begin with the same frame. Its size must
    // not exceed frameBytes.
    std::memcpy(m_view->grabBuffer, m_frame.data(), m_frame.size());
    // The order follows the buffers: alignment, then positioning, then evaluation of the
    // positioned frame.
    m_engine->HomoTransShape(m_point);
    m_engine->ShapeMatch();
    m_engine->Run(m_point);
    return m_view->cameraOk;
}

QString DetectPointRunner::format(const param_roi& r)
{
    // Each arg call fills the lowest marker left, so the call order fixes the field order: camera
    // 1, detect 0, roi 3 starts the line with 1 0 3.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(r.camera)
        .arg(r.detect)
        .arg(r.roi)
        .arg(r.func)
        .arg(r.value)
        .arg(r.low)
        .arg(r.high)
        .arg(r.extra)
        .arg(r.roiOk);
}
