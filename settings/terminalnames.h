#ifndef TERMINALNAMES_H
#define TERMINALNAMES_H

// Names of the I/O board's terminals and of the machine signals that can be given to them, in
// the current language (gLan). The signal tables gInName and gOutName are in texttable.h.

#include <QString>

// Printed labels of the board's 8 input and 8 output terminals, columns as in the text table
// (simplified Chinese, English, traditional Chinese, Japanese). The terminal numbering has gaps
// (inputs skip 2, outputs skip 3); the traditional-Chinese column is empty.
extern const char* const gCustomInputName[8][4];
extern const char* const gCustomOutputName[8][4];

// Row `row` of gInName / gOutName; empty text for a row outside the table.
QString InputSignalName(int row);
QString OutputSignalName(int row);
// Label of input / output terminal k (0..7); empty outside.
QString InputTerminalName(int k);
QString OutputTerminalName(int k);

#endif // TERMINALNAMES_H
