#ifndef PARAMDB_H
#define PARAMDB_H

// A PARAM.db for the tests that run the engine over a stored parameter file: the system
// parameters the tests start from (smallest spot 1, no motion correction, shape offset 30)
// changed by para, and camera 0's table as loaded for a 1024 x 768 screen (display coordinates
// 3.2 and 3 times the image ones) changed by rois. An existing file is replaced.

#include "app/wizardpara.h"
#include "vision/cammersingleton.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

inline void WriteParamDb(const QString& path, const std::function<void(WizardPara&)>& para,
                         const std::function<void(CammerSingleton&)>& rois)
{
    QFile::remove(path);
    const QString name = "paramdb-fixture";
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", name);
        d.setDatabaseName(path);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec("create table sysparam(name text, value text)"));
        ASSERT_TRUE(q.exec("create table cammer0(name text, value text)"));
        WizardPara p;
        p.minSpot = 1;
        p.motionCorrect = 0;
        p.shapeOffset = 30;
        para(p);
        ASSERT_TRUE(p.SaveToDatabase(d, 0));
        CammerSingleton model(0);
        ASSERT_TRUE(model.LoadFromDatabase(d, QSize(1024, 768), 3.2f, 3.0f, nullptr));
        rois(model);
        ASSERT_TRUE(model.SaveToDatabase(d));
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Opens the program's connection "dbIn" on a new PARAM.db at path whose table of camera 3 has
// impossible ROI counts on points 1 (101) and 4 (-3), and one ROI row on point 1.
inline void OpenBadCountParamDb(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("create table cammer3 (name text, value text)"));
    ASSERT_TRUE(q.exec("insert into cammer3 values('detect1', '101')"));
    ASSERT_TRUE(q.exec("insert into cammer3 values('detect4', '-3')"));
    ASSERT_TRUE(q.exec("insert into cammer3 values('ROI1-0', '5 80 500 1 1 0 0 50 50 100 100')"));
}

#endif // PARAMDB_H
