/*
 * Loads the four-column text table from a compiled-in resource into gaLanStr and looks up machine
 * point names in it. FillTextTable() reads the resource and hands it to ParseTextTable(), which
 * checks each line, undoes the escapes and stores the cells under the line's id. PointName() reads
 * the same array, so the table has to be filled before names are asked for. Faulty lines are
 * reported and skipped, and the rest of the table still loads.
 */
#include "app/texttable.h"

#include "app/globals.h"

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QVector>

const char* const kTextTableResource = ":/app/texts.tsv";

namespace {

constexpr int kColumns = 4;

// Undoes the cell escapes of the table file: \n, \r, \t, \\ and \| (a zero-width space: where a
// word of a compound may be broken into lines). Any other backslash stays as it is.
QString Unescape(const QString& cell)
{
    if (!cell.contains(QLatin1Char('\\')))
        return cell;
    QString out;
    out.reserve(cell.size());
    for (int i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        // A backslash that ends the cell has no partner to read, so it is kept as an ordinary
        // character.
        if (c != QLatin1Char('\\') || i + 1 >= cell.size()) {
            out.append(c);
            continue;
        }
        const QChar n = cell.at(i + 1);
        if (n == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (n == QLatin1Char('r'))
            out.append(QLatin1Char('\r'));
        else if (n == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (n == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else if (n == QLatin1Char('|'))
            out.append(QChar(0x200B));
        else {
            // Only the backslash is stored and i stays on it, so the character after it is handled
            // as ordinary text in the next round.
            out.append(c);
            continue;
        }
        // Steps over the escape's second character. Without this, the second of two backslashes
        // could start another escape with the letter behind it.
        ++i;
    }
    return out;
}

} // namespace

// Table must have at least the given number of rows. Returns how many lines were stored; rows that
// no accepted line names keep their earlier content. Errors may be null, and then rejected lines
// are dropped silently.
int ParseTextTable(const QByteArray& utf8, QString (*table)[4], int rows, QStringList* errors)
{
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF))) // byte-order mark left by some editors
        text.remove(0, 1);

    // The pieces are references into text, not copies, so text must stay alive and unchanged until
    // the loop ends.
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    QVector<bool> seen(rows, false);
    int taken = 0;
    for (int n = 0; n < lines.size(); ++n) {
        QStringRef line = lines.at(n);
        // Taken off before the split, since the carriage return would otherwise end up in the last
        // cell.
        if (line.endsWith(QLatin1Char('\r'))) // file saved with CR LF line ends
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("id\t")))
            continue;

        const QVector<QStringRef> fields = line.split(QLatin1Char('\t'));
        auto reject = [&](const QString& why) {
            // The index n counts blank and comment lines too, so n + 1 is the line number an
            // editor shows.
            if (errors)
                errors->append(QStringLiteral("line %1: %2").arg(n + 1).arg(why));
        };
        // Empty cells count as columns, because split() keeps them: a valid line has the id and
        // four texts, five fields in all, and a text may be empty.
        if (fields.size() != kColumns + 1) {
            reject(QStringLiteral("%1 columns instead of %2").arg(fields.size()).arg(kColumns + 1));
            continue;
        }
        bool ok = false;
        const int id = fields.at(0).toInt(&ok);
        // This range check guards both seen[id] and table[id] below.
        if (!ok || id < 0 || id >= rows) {
            reject(QStringLiteral("bad text id \"%1\"").arg(fields.at(0).toString()));
            continue;
        }
        if (seen[id]) {
            reject(QStringLiteral("text id %1 repeated").arg(id));
            continue;
        }
        // Marked only once the line has passed the checks, so a malformed line does not block a
        // later good one with the same id. Among good lines the first wins.
        seen[id] = true;
        for (int c = 0; c < kColumns; ++c)
            table[id][c] = Unescape(fields.at(c + 1).toString());
        ++taken;
    }
    return taken;
}

int FillTextTable()
{
    // The table is compiled into the app library; make sure its resource is registered.
    Q_INIT_RESOURCE(texts);

    QFile file(QString::fromLatin1(kTextTableResource));
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "text table" << kTextTableResource << "cannot be read";
        return 0;
    }
    QStringList errors;
    // The 2048 bounds the accepted ids and must not exceed the rows of gaLanStr, as the parser
    // sees only a pointer and cannot check it.
    const int taken = ParseTextTable(file.readAll(), gaLanStr, 2048, &errors);
    for (const QString& e : errors)
        qWarning() << "text table" << e;
    return taken;
}

// Callers reach a name by its row index, so inserting or moving a row changes the meaning of the
// indexes after it.
const char* const gOutName[14][4] = {
    {"允许合模", "Al clam", "允許合模", "Al clam"},
    {"允许顶针", "Al thim", "允許頂針", "Al thim"},
    {"中子A进", "Neu A I", "中子A進", "Neu A I"},
    {"中子A退", "Neu A O", "中子A退", "Neu A O"},
    {"中子B进", "Neu B I", "中子B進", "Neu B I"},
    {"中子B退", "Neu B O", "中子B退", "Neu B O"},
    {"中子C进", "Neu C I", "中子C進", "Neu C I"},
    {"中子C退", "Neu C O", "中子C退", "Neu C O"},
    {"允许绞牙", "Al thread", "允許絞牙", "Al thread"},
    {"允许旋转", "Rot", "允許旋轉", "Rot"},
    {"允许左移", "L shift", "允許左移", "L shift"},
    {"允许右移", "R shift", "允許右移", "R shift"},
    {"允许移模", "Mov mol", "允許移模", "Mov mol"},
    {"机手动作", "Mac mov", "機手動作", "Mac mov"},
};

const char* const gInName[16][4] = {
    {"开模到位", "Mol op", "開模到位", "Mol op"},
    {"安全门关", "clo door", "安全門關", "clo door"},
    {"安全门开", "op door", "安全門開", "op door"},
    {"顶针退", "Thim O", "頂針退", "Thim O"},
    {"顶针进", "Thim I", "頂針進", "Thim I"},
    {"开模阀", "Mol val", "開模閥", "Mol val"},
    {"机械手", "Manip", "機械手", "Manip"},
    {"复位键", "Res but", "復位鍵", "Res but"},
    {"滑块退", "Slid back", "滑塊退", "Slid back"},
    {"机手上行", "Mac up", "機手上行", "Mac up"},
    {"中子A进", "Neu A I", "中子A進", "Neu A I"},
    {"中子A退", "Neu A O", "中子A退", "Neu A O"},
    {"中子B进", "Neu B I", "中子B進", "Neu B I"},
    {"中子B退", "Neu B O", "中子B退", "Neu B O"},
    {"中子C进", "Neu C I", "中子C進", "Neu C I"},
    {"中子C退", "Neu C O", "中子C退", "Neu C O"},
};

// Types 1 and 2 have four points, in text rows 372 to 375; other types have two, in rows 263 and
// 264. Type 1 with point 2 reads row 374, for instance, and language picks the column. A point or
// language out of range gives a null string instead of a read outside the table.
QString PointName(int machineType, int point, int language)
{
    const bool twoStage = machineType == 1 || machineType == 2;
    if (point < 0 || point >= (twoStage ? 4 : 2) || language < 0 || language >= kColumns)
        return QString();
    return gaLanStr[(twoStage ? 372 : 263) + point][language];
}
