#ifndef INSTALLEDSETUP_H
#define INSTALLEDSETUP_H

// Setting up a scratch application directory before the installed program starts on it: the
// stored system parameters, and templates with one spot ROI per detection point of its cameras.

#include "app/globals.h"
#include "app/wizardpara.h"
#include "vision/cammersingleton.h"

#include <QDir>
#include <QRect>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <functional>

// A plain machine: product and mould detection, level outputs, no timed cuts, re-detection,
// time-outs, extra triggers, statistics, inversions or fourth terminals. Delays are the caller's.
inline void plainMachine(WizardPara& p)
{
    p.machineTypeSet = 0;
    p.prodDetectOn = 1;
    p.semiAuto = 0;
    p.okNgPulse = 0;
    p.cutEjectorOnClamp = 0;
    p.cutClampTimed = 0;
    p.cutEjectorTimed = 0;
    p.reMoldTimes = 0;
    p.inputTimeout = 0;
    p.debounceTime = 0;
    p.okMoldLimit = 0;
    p.doorTrigger = 0;
    p.extTrigger = 0;
    p.preCut = 0;
    p.useStatistics = 0;
    for (int i = 0; i < 8; ++i)
        p.inInvert[i] = 0;
    p.in4Use = 0;
    p.out4Use = 0;
}

// Changes the system parameters stored in the application directory; returns the contact
// inversion mask of the outputs that the program will use.
inline int setParameters(const QString& appDir, const std::function<void(WizardPara&)>& change)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(appDir);
    int inversion = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName("PARAM.db");
        db.open();
        WizardPara para;
        para.LoadDatafromFile();
        change(para);
        para.SaveDatatoFile();
        para.LoadDatafromFile();  // derived fields as the program will have them
        for (int i = 0; i < 8; ++i)
            inversion |= (para.outInitState[i] != 0) << i;
        db.close();
    }
    QSqlDatabase::removeDatabase("dbIn");
    QDir::setCurrent(previous);
    return inversion;
}

// Template 0 of points 0 and 1 of the first `cameras` cameras, and one spot ROI on each of those
// points at displayRect (screen coordinates): at most 50 pixels of grey 0..50; extra may add to
// each camera's model before it is stored. False when a file cannot be written.
inline bool addSpotRois(const QString& appDir, int cameras, const cv::Mat& templ, const QRect& displayRect,
                        const std::function<void(CammerSingleton&)>& extra = {})
{
    const QDir app(appDir);
    for (int c = 1; c <= cameras; ++c)
        for (int d = 1; d <= 2; ++d) {
            app.mkpath(QString("cammer%1%2").arg(c).arg(d));
            if (!cv::imwrite(app.filePath(QString("cammer%1%2/template0.bmp").arg(c).arg(d)).toStdString(), templ))
                return false;
        }
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup-rois");
        db.setDatabaseName(app.filePath("PARAM.db"));
        ok = db.open();
        for (int c = 0; ok && c < cameras; ++c) {
            QSqlQuery q(db);
            q.exec(QString("create table if not exists cammer%1(name text, value text)").arg(c));
            CammerSingleton model(c);
            model.LoadFromDatabase(db, QSize(gShowW, gShowH), 1.0f, 1.0f, nullptr);
            for (int point = 0; point < 2; ++point) {
                const int r = point * 100;
                model.count[point] = 1;
                model.function[r] = 1;
                model.param1[r] = 0;   // dark area allowed: 0 .. 50 pixels
                model.param2[r] = 50;
                model.param3[r] = 12800;
                model.shapeType[r] = CammerSingleton::kRect;
                model.rect[r].displayRect = displayRect;
            }
            if (extra)
                extra(model);
            ok = model.SaveToDatabase(db);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-rois");
    return ok;
}

#endif // INSTALLEDSETUP_H
