#ifndef FILECAMTEST_H
#define FILECAMTEST_H

// Helpers for tests that run cameras from the file camera plug-in of the build tree.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "camera/cameramanager.h"
#include "testsupport.h"

// A picture of one flat colour.
inline QImage flatImage(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline bool saveImage(const QString& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path);
}

// Writes SN.db in the current directory with the given row values (serialNB0.. in order).
inline bool writeSnDb(const QStringList& values)
{
    QFile::remove("SN.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "snsetup");
        db.setDatabaseName("SN.db");
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.exec("create table sysparam(name text, value text)");
        for (int k = 0; k < values.size(); ++k) {
            q.prepare("insert into sysparam values(?, ?)");
            q.addBindValue(QString("serialNB%1").arg(k));
            q.addBindValue(values.at(k));
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("snsetup");
    return true;
}

inline QStringList readSnDb()
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "snread");
        db.setDatabaseName("SN.db");
        db.open();
        QSqlQuery q(db);
        for (int k = 0; k < 8; ++k) {
            q.prepare("select value from sysparam where name=?");
            q.addBindValue(QString("serialNB%1").arg(k));
            values << ((q.exec() && q.next()) ? q.value(0).toString() : QString("<none>"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("snread");
    return values;
}

// A camera manager that loads the plug-ins of the build tree (Plugins/Cameras).
inline CameraManager* newBuildTreeManager()
{
    CameraManager::pluginRoot = QStringLiteral(MOULDMON_BUILD_DIR);
    auto* m = new CameraManager;
    m->loadPlugins();
    return m;
}

#endif // FILECAMTEST_H
