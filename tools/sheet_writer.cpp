// Writes the production statistics as spreadsheets: one workbook per statistics database, a
// sheet per camera (all cameras first) with the 24 hours as rows, an OK and an NG column per
// detection point (all points first) and a total row.
//
//   sheet_writer [--cameras N] [--points D] [--language L] [--machine-type T]
//
// Runs in the application directory: reads ResStatistics.db (the current day, named by the day
// start in restime.txt) and every ./ResStatistics/<date>.db, and writes
// ./ResStatistics/<date>.xlsx for each (the current day's as <date>_current.xlsx when that day
// is stored as well). Exit code 0 when every workbook was written, 1 when a database could not be
// read or a workbook not written (the others are still written), 2 for bad arguments.

#include "app/globals.h"
#include "app/texttable.h"
#include "cycle/camereatabwidget.h"
#include "cycle/resstatisticsdatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <xlsxwriter.h>

namespace {

struct Layout
{
    int cameras = 8;
    int points = 8;
    int language = 1;
    int machineType = 0;
};

// Excel refuses some characters in sheet names and names over 31 characters.
QString sheetName(QString name)
{
    for (const QChar c : QString("[]:*?/\\"))
        name.replace(c, '_');
    return name.left(31);
}

// The hourly lists of a unit, 24 entries each.
const CountDetect& unitOf(const CountAllCamera& record, int camera, int detect)
{
    const CountCamera& part = camera == 8 ? static_cast<const CountCamera&>(record) : record.cameras[camera];
    return detect == 8 ? static_cast<const CountDetect&>(part) : part.detects[detect];
}

bool writeWorkbook(const CountAllCamera& record, const Layout& layout, const QString& path, QTextStream& err)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        err << "sheet_writer: " << path << " cannot be created\n";
        return false;
    }
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const int L = layout.language;

    QList<int> cameras{8};
    for (int c = 0; c < layout.cameras; ++c)
        cameras << c;
    QList<int> points{8};
    for (int d = 0; d < layout.points; ++d)
        points << d;

    for (int c : cameras) {
        const QString title = c == 8 ? gaLanStr[585][L] : gaLanStr[586][L].arg(c + 1);
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName(title).toUtf8().constData());
        if (!sheet)
            continue;
        worksheet_write_string(sheet, 0, 0, gaLanStr[675][L].toUtf8().constData(), bold);
        worksheet_write_string(sheet, 25, 0, gaLanStr[587][L].toUtf8().constData(), bold);
        for (int h = 0; h < 24; ++h)
            worksheet_write_number(sheet, lxw_row_t(h + 1), 0, h, nullptr);
        lxw_col_t col = 1;
        for (int d : points) {
            const CountDetect& unit = unitOf(record, c, d);
            const QString point = CamereaTabWidget::detectTitle(d, layout.machineType, L);
            const QList<int>* series[2] = {&unit.ok, &unit.ng};
            const char* kinds[2] = {" OK", " NG"};
            for (int k = 0; k < 2; ++k, ++col) {
                worksheet_write_string(sheet, 0, col, (point + kinds[k]).toUtf8().constData(), bold);
                int total = 0;
                for (int h = 0; h < 24; ++h) {
                    const int v = h < series[k]->size() ? series[k]->at(h) : 0;
                    total += v;
                    worksheet_write_number(sheet, lxw_row_t(h + 1), col, v, nullptr);
                }
                worksheet_write_number(sheet, 25, col, total, nullptr);
            }
        }
        worksheet_set_column(sheet, 1, col, 16, nullptr);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        err << "sheet_writer: " << path << " not written: " << lxw_strerror(result) << "\n";
        QFile::remove(path);
        return false;
    }
    return true;
}

// The date of the current statistics day from restime.txt, or empty.
QString currentDay()
{
    QFile file(ResStatisticsDatabase::kDayStartFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool ok = false;
    const uint start = file.readAll().trimmed().toUInt(&ok);
    return ok && start != 0 ? QDateTime::fromSecsSinceEpoch(start).date().toString("yyyy-MM-dd") : QString();
}

int option(const QCommandLineParser& parser, const QString& name, int low, int high, bool* ok)
{
    bool number = false;
    const int v = parser.value(name).toInt(&number);
    if (!number || v < low || v > high)
        *ok = false;
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes the production statistics as spreadsheets.");
    parser.addHelpOption();
    parser.addOptions({{"cameras", "Cameras in use, 0..8.", "n", "8"},
                       {"points", "Detection points in use, 0..8.", "n", "8"},
                       {"language", "Text language column, 0..3.", "n", "1"},
                       {"machine-type", "Machine type (names the detection points).", "n", "0"}});
    parser.process(app);
    bool ok = true;
    Layout layout;
    layout.cameras = option(parser, "cameras", 0, 8, &ok);
    layout.points = option(parser, "points", 0, 8, &ok);
    layout.language = option(parser, "language", 0, 3, &ok);
    layout.machineType = option(parser, "machine-type", 0, 1000, &ok);
    if (!ok || !parser.positionalArguments().isEmpty()) {
        err << "sheet_writer: bad arguments\n";
        return 2;
    }
    FillTextTable();

    QDir folder(ResStatisticsDatabase::kStoredFolder);
    // Database file -> workbook name.
    QList<QPair<QString, QString>> books;
    const QStringList stored = folder.entryList({"*.db"}, QDir::Files, QDir::Name);
    for (const QString& name : stored)
        books.append({folder.filePath(name), QString(name).chopped(3)});
    if (QFile::exists(ResStatisticsDatabase::kDatabaseFile)) {
        QString day = currentDay();
        if (day.isEmpty())
            day = "ResStatistics";
        else if (stored.contains(day + ".db"))
            day += "_current";
        books.append({ResStatisticsDatabase::kDatabaseFile, day});
    }
    if (books.isEmpty()) {
        err << "sheet_writer: no statistics database found\n";
        return 1;
    }
    if (!QDir().mkpath(folder.path())) {
        err << "sheet_writer: folder " << folder.path() << " cannot be created\n";
        return 1;
    }

    int failed = 0;
    for (const auto& book : books) {
        CountAllCamera record;
        if (!ResStatisticsDatabase::readDayFile(book.first, record, layout.cameras, layout.points)) {
            err << "sheet_writer: " << book.first << " is no statistics database\n";
            ++failed;
            continue;
        }
        if (!writeWorkbook(record, layout, folder.filePath(book.second + ".xlsx"), err))
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
