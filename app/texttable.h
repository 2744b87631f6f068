#ifndef TEXTTABLE_H
#define TEXTTABLE_H

// The four-language text table of the user interface.
//
// The texts live in texts.tsv (compiled in through texts.qrc): one row per text id, tab-separated
// columns id, simplified Chinese, English, traditional Chinese, Japanese; inside a cell the escapes
// \n, \r, \t and \\ stand for line feed, carriage return, tab and backslash. FillTextTable()
// reads it once at start-up into gaLanStr (globals.h); afterwards every text is looked up as
// gaLanStr[id][gLan].

#include <QByteArray>
#include <QString>

class QStringList;

// Resource path of the compiled-in table.
extern const char* const kTextTableResource;

// Fills gaLanStr from the compiled-in table. Called once by main before the main window is
// built. Returns the number of text ids filled; malformed rows are skipped with a warning.
int FillTextTable();

// Parses table text (UTF-8) into table[0 .. rows-1][0 .. 3]. Comment lines ("#"), the header line
// and blank lines are skipped; a row with a bad id, an id out of range, a repeated id or a wrong
// number of columns is skipped and described in *errors (when given). Returns the number of rows
// taken.
int ParseTextTable(const QByteArray& utf8, QString (*table)[4], int rows, QStringList* errors = nullptr);

// The name of detection point `point` as the screen shows it (the ROI editor's point box, the
// camera view's caption) in language (a column of the table): "Prod", "Mold"; on the two-stage
// machine types (1, 2) "Left prod", "Left mold", "Right prod", "Right mold". Empty for a point the
// machine type has not.
QString PointName(int machineType, int point, int language);

// Signal names of the terminal-name page, one row per signal, columns as in the text table
// (simplified Chinese, English, traditional Chinese, Japanese; Japanese repeats English).
extern const char* const gOutName[14][4]; // output signals
extern const char* const gInName[16][4];  // input signals

#endif // TEXTTABLE_H
