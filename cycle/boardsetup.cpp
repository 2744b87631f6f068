/*
 * Finds the I/O board's port, output contact types and mirror value for the program start.
 * forStart tries the parameter database first, then the text file, then the defaults of a fresh
 * record, and reports which one served. The text file is written by remember and parsed by recall,
 * so text and recall must agree on keys and separators. forStart itself writes nothing; keeping a
 * setup for later takes a separate call of remember.
 */
#include "cycle/boardsetup.h"

#include "app/durablefile.h"
#include "app/sqlitefile.h"
#include "app/wizardpara.h"

#include <QByteArrayList>
#include <QFile>
#include <QSqlDatabase>
#include <QUuid>
#include <QVector>

#include <algorithm>

const char* const BoardSetup::kFile = "vez_net/workspace/ioboard.ini";

namespace {

// The first three are positions in the record; kPortLimit is the highest port number recall
// accepts.
enum { kContactIndex = 76, kMirrorIndex = 142, kPortIndex = 158, kPortLimit = 100 };

// The record positions the setup comes from, with those its derivation reads: the extra NG
// outputs' contact types follow the machine type (166) and the NG ejector pulse (121).
QVector<int> setupPositions()
{
    QVector<int> positions = {121, kMirrorIndex, kPortIndex, 166};
    for (int i = 0; i < BoardSetup::kOutputs; ++i)
        positions << kContactIndex + i;
    return positions;
}

bool toInt(const QByteArray& text, int* value)
{
    // On text that is no number toInt also sets *value to 0, so callers must go by the result.
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

BoardSetup BoardSetup::of(const WizardPara& para)
{
    BoardSetup setup;
    setup.port = para[kPortIndex];
    for (int i = 0; i < kOutputs; ++i)
        setup.contacts[i] = para[kContactIndex + i];
    setup.mirror = para[kMirrorIndex];
    return setup;
}

BoardSetup BoardSetup::defaults()
{
    WizardPara para;
    para.DeriveMachineType(nullptr);
    return of(para);
}

bool BoardSetup::read(const QString& paramDb, BoardSetup* setup)
{
    // Only an existing database file: the read-only open must not even create one.
    if (!SqliteFile::looksLikeDatabase(paramDb))
        return false;
    WizardPara para;
    bool ok = false;
    // A unique name keeps this connection apart from others, since addDatabase replaces an
    // existing connection of the same name.
    const QString name = QStringLiteral("boardsetup-") + QUuid::createUuid().toString();
    {
        // The inner block ends the life of db before removeDatabase, which must not run while a
        // QSqlDatabase object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(paramDb);
        // With a busy timeout of 0 a locked database fails at once instead of holding up the
        // caller.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        ok = db.open() && para.ReadPositions(db, setupPositions());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        return false;
    // The range check comes first, so that the derivation works on checked values.
    para.RangeCheckFields();
    para.DeriveMachineType(nullptr);
    *setup = of(para);
    return true;
}

QByteArray BoardSetup::text() const
{
    QByteArrayList contactList;
    for (int c : contacts)
        contactList << QByteArray::number(c);
    return QByteArrayLiteral("# The I/O board's port and output contact types (1 a close contact) last in force;\n"
                             "# the start uses them while PARAM.db cannot be read.\n"
                             "[ioboard]\n")
        + "port=" + QByteArray::number(port) + '\n' + "contacts=" + contactList.join(' ') + '\n'
        + "mirror=" + QByteArray::number(mirror) + '\n';
}

bool BoardSetup::recall(const QString& file, BoardSetup* setup)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Parsing fills a local setup, so a file rejected halfway leaves the caller's *setup
    // unchanged.
    BoardSetup found;
    bool port = false, contacts = false, mirror = false;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const int eq = line.indexOf('=');
        if (line.isEmpty() || line.startsWith('#') || line.startsWith('['))
            continue;
        // One line without '=' rejects the whole file, whereas an unknown key is passed over. If a
        // key is repeated, its last line decides.
        if (eq < 0)
            return false;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1);
        if (key == "port") {
            port = toInt(value, &found.port) && found.port >= 0 && found.port <= kPortLimit;
        } else if (key == "mirror") {
            mirror = toInt(value, &found.mirror);
        } else if (key == "contacts") {
            // simplified() reduces runs of blanks to one, so " 0  1 1" splits into exactly three
            // values; the count must equal kOutputs.
            const QList<QByteArray> values = value.simplified().split(' ');
            contacts = values.size() == kOutputs;
            for (int i = 0; contacts && i < kOutputs; ++i)
                contacts = toInt(values.at(i), &found.contacts[i]);
        }
    }
    if (!port || !contacts || !mirror)
        return false;
    *setup = found;
    return true;
}

bool BoardSetup::remember(const QString& file) const
{
    QString why;
    if (DurableFile::write(file, text(), &why))
        return true;
    qWarning("the I/O board's setup cannot be kept in %s: %s", qUtf8Printable(file), qUtf8Printable(why));
    return false;
}

BoardSetup BoardSetup::forStart(const QString& paramDb, const QString& file, Source* source)
{
    BoardSetup setup;
    Source from = Source::Parameters;
    if (!read(paramDb, &setup)) {
        // Defaults are needed only when both reads failed.
        from = recall(file, &setup) ? Source::Remembered : Source::Defaults;
        if (from == Source::Defaults)
            setup = defaults();
    }
    if (source)
        *source = from;
    return setup;
}

bool BoardSetup::operator==(const BoardSetup& other) const
{
    return port == other.port && mirror == other.mirror
        && std::equal(std::begin(contacts), std::end(contacts), std::begin(other.contacts));
}
