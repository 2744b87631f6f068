// Lays out the defaults of an application directory: skin pictures, the default parameter
// databases, the empty record and statistics templates and the vez_net workspace.
//
//   mkappdir <application directory>
//
// Pictures and default databases are always rewritten; the working databases (PARAM.db, SN.db,
// RECORD.db, ResStatistics.db) and vez_net/config.json are only created when missing, so a directory that was
// configured keeps its settings.

#include "app/appdefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: mkappdir <application directory>\n";
        return 2;
    }
    QString error;
    if (!writeApplicationDefaults(args.at(1), &error)) {
        QTextStream(stderr) << "mkappdir: " << error << "\n";
        return 1;
    }
    return 0;
}
