#ifndef BOARDSETUP_H
#define BOARDSETUP_H

#include <QByteArray>
#include <QString>

class WizardPara;

// What the I/O board's port and output word follow from the system parameters: the port number
// (int 158), the contact type of each output (ints 76..84, 1 a close contact, the extra NG
// outputs' as the machine type derives them) and the output that output 3 follows (int 142).
//
// The start needs it before the parameters are loaded, so that its first word, clamping
// prohibited, means that on this machine: it is read from PARAM.db when that can be done at once,
// else taken from the copy the program keeps of the setup last in force ("vez_net/workspace/
// ioboard.ini"), and only without either (a first start) from the default parameters.
struct BoardSetup
{
    enum { kOutputs = 9 };

    int port = 0;
    int contacts[kOutputs] = {};
    int mirror = 0;

    // Where the start's setup came from.
    enum class Source { Parameters, Remembered, Defaults };

    // The copy of the setup last in force, relative to the application directory.
    static const char* const kFile;

    // The setup of a loaded record.
    static BoardSetup of(const WizardPara& para);
    // The setup of the default parameters, with the fields a load derives from their machine type.
    static BoardSetup defaults();

    // The setup stored in the parameter database paramDb, read without waiting for a lock and
    // without changing anything (the file is opened read-only; no row is inserted, no global set).
    // False when it cannot be read at once: missing, held by another program, damaged, without
    // its table.
    static bool read(const QString& paramDb, BoardSetup* setup);
    // The setup kept in file; false when there is none or it is not whole.
    static bool recall(const QString& file, BoardSetup* setup);
    // Keeps this setup in file, replaced whole through a flushed temporary file. False (with a
    // warning in the log) when it cannot be written.
    bool remember(const QString& file) const;

    // The setup for the start: paramDb's when it can be read at once, else the one kept in file,
    // else the defaults'.
    static BoardSetup forStart(const QString& paramDb, const QString& file, Source* source = nullptr);

    bool operator==(const BoardSetup& other) const;
    bool operator!=(const BoardSetup& other) const { return !(*this == other); }

    // The text kept in the file.
    QByteArray text() const;
};

#endif // BOARDSETUP_H
