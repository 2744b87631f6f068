/*
 * Turns a row number into display text in the current language. The four public functions each
 * pick a table and share one lookup, which checks the row and falls back to column 1, English,
 * when gLan is out of range.
 */
#include "settings/terminalnames.h"

#include "app/globals.h"
#include "app/texttable.h"

// The row is a position, not the printed number: k = 1 gives "Input 3", because there is no
// terminal 2.
const char* const gCustomInputName[8][4] = {
    {"输入 1", "Input 1", "", "入力 1"}, {"输入 3", "Input 3", "", "入力 3"},
    {"输入 4", "Input 4", "", "入力 4"}, {"输入 5", "Input 5", "", "入力 5"},
    {"输入 6", "Input 6", "", "入力 6"}, {"输入 7", "Input 7", "", "入力 7"},
    {"输入 8", "Input 8", "", "入力 8"}, {"输入 9", "Input 9", "", "入力 9"},
};

const char* const gCustomOutputName[8][4] = {
    {"输出 1", "Output 1", "", "出力 1"}, {"输出 2", "Output 2", "", "出力 2"},
    {"输出 4", "Output 4", "", "出力 4"}, {"输出 5", "Output 5", "", "出力 5"},
    {"输出 6", "Output 6", "", "出力 6"}, {"输出 7", "Output 7", "", "出力 7"},
    {"输出 8", "Output 8", "", "出力 8"}, {"输出 9", "Output 9", "", "出力 9"},
};

namespace {

// Rows is deduced from the array itself, so the range check follows each table's size.
template <int Rows>
QString lookUp(const char* const (&table)[Rows][4], int row)
{
    if (row < 0 || row >= Rows)
        return QString();
    const int lan = (gLan >= 0 && gLan < 4) ? gLan : 1;
    return QString::fromUtf8(table[row][lan]);
}

} // namespace

QString InputSignalName(int row)
{
    return lookUp(gInName, row);
}

QString OutputSignalName(int row)
{
    return lookUp(gOutName, row);
}

QString InputTerminalName(int k)
{
    return lookUp(gCustomInputName, k);
}

QString OutputTerminalName(int k)
{
    return lookUp(gCustomOutputName, k);
}
