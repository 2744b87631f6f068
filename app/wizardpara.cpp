/*
 * Loads, limits, derives and saves the system parameters, held as one flat block of 322 integer
 * positions. A single table maps each number of a stored row to its position, and load and save
 * both go through it, so it defines the storage format. LoadDatafromFile runs the steps in a fixed
 * order: group file, database rows, range check, detection rule, machine-type derivation, signal
 * names; each later step relies on values the earlier ones have set or limited. On the way the
 * load also writes the globals gLan, gDNum and gaName.
 */
#include "app/wizardpara.h"

#include "app/globals.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

WizardPara* gpWPara = nullptr;
WizardPara* gpWParaBak = nullptr;
QString gaName[18];

// Access by index is only right while every field sits at its expected offset, so the layout is
// pinned at compile time. Inserting or moving a field shifts all later positions and would attach
// stored numbers to the wrong fields. The password shows the arithmetic: 100 bytes are 25
// positions, so the field at 178 is followed by the one at 203.
static_assert(std::is_standard_layout<WizardPara>::value, "the record is a plain block");
static_assert(sizeof(WizardPara) == WizardPara::kPositions * sizeof(int), "322 positions");
static_assert(offsetof(WizardPara, trigInDelay) == 40 * sizeof(int), "index 40");
static_assert(offsetof(WizardPara, trigInput) == 49 * sizeof(int), "index 49");
static_assert(offsetof(WizardPara, inInvert) == 67 * sizeof(int), "index 67");
static_assert(offsetof(WizardPara, outInitState) == 76 * sizeof(int), "index 76");
static_assert(offsetof(WizardPara, semiAuto) == 85 * sizeof(int), "index 85");
static_assert(offsetof(WizardPara, detectOn) == 86 * sizeof(int), "index 86");
static_assert(offsetof(WizardPara, isPswUsed) == 98 * sizeof(int), "index 98");
static_assert(offsetof(WizardPara, tempNum) == 102 * sizeof(int), "index 102");
static_assert(offsetof(WizardPara, screenOffTime) == 105 * sizeof(int), "index 105");
static_assert(offsetof(WizardPara, reMoldTimes) == 110 * sizeof(int), "index 110");
static_assert(offsetof(WizardPara, filterSize) == 116 * sizeof(int), "index 116");
static_assert(offsetof(WizardPara, noEjectorCtrl) == 120 * sizeof(int), "index 120");
static_assert(offsetof(WizardPara, defectOn) == 134 * sizeof(int), "index 134");
static_assert(offsetof(WizardPara, reserved140) == 140 * sizeof(int), "index 140");
static_assert(offsetof(WizardPara, matchBrightness) == 148 * sizeof(int), "index 148");
static_assert(offsetof(WizardPara, continueArea) == 157 * sizeof(int), "index 157");
static_assert(offsetof(WizardPara, comPort) == 158 * sizeof(int), "index 158");
static_assert(offsetof(WizardPara, machineType) == 166 * sizeof(int), "index 166");
static_assert(offsetof(WizardPara, angleRange) == 176 * sizeof(int), "index 176");
static_assert(offsetof(WizardPara, scratch) == 177 * sizeof(int), "index 177");
static_assert(offsetof(WizardPara, password) == 178 * sizeof(int), "index 178");
static_assert(offsetof(WizardPara, reserved203) == 203 * sizeof(int), "index 203");
static_assert(offsetof(WizardPara, ioSteps) == 204 * sizeof(int), "index 204");
static_assert(offsetof(WizardPara, ioStepOut) == 205 * sizeof(int), "index 205");
static_assert(offsetof(WizardPara, ioStepTrig) == 213 * sizeof(int), "index 213");
static_assert(offsetof(WizardPara, ioStepCut) == 221 * sizeof(int), "index 221");
static_assert(offsetof(WizardPara, inNameIdx) == 238 * sizeof(int), "index 238");
static_assert(offsetof(WizardPara, outNameIdx) == 246 * sizeof(int), "index 246");
static_assert(offsetof(WizardPara, reserved254) == 254 * sizeof(int), "index 254");
static_assert(offsetof(WizardPara, extTrigger) == 270 * sizeof(int), "index 270");
static_assert(offsetof(WizardPara, tempLow) == 271 * sizeof(int), "index 271");
static_assert(offsetof(WizardPara, tempHigh) == 287 * sizeof(int), "index 287");
static_assert(offsetof(WizardPara, hMirror) == 303 * sizeof(int), "index 303");
static_assert(offsetof(WizardPara, vMirror) == 311 * sizeof(int), "index 311");
static_assert(offsetof(WizardPara, paraGroup) == 319 * sizeof(int), "index 319");
static_assert(offsetof(WizardPara, reserved321) == 321 * sizeof(int), "index 321");

namespace {

const char* const kConnection = "dbIn";

// Row positions that are not plain record indices.
constexpr int kLanguage = -1;    // the global gLan
// Saving writes the type chosen on the page while the program keeps working with the type in
// effect; the next load brings the chosen one into effect.
constexpr int kMachineType = -2; // loaded into machineType (166), saved from machineTypeSet (167)
// Used for places in a row that have no field of their own. They keep the row's number of columns,
// but share one value: each read overwrites it, and a save writes the same number into all of
// them.
constexpr int S = 177;           // the scratch position
constexpr int kMachineTypeIndex = 166;

struct Row {
    const char* name;
    QVector<int> positions; // empty for the password row
    const char* insertDefault; // value inserted by the load when the row is missing, or null
};

QVector<int> range(int first, int count)
{
    QVector<int> v;
    for (int i = 0; i < count; ++i)
        v << first + i;
    return v;
}

const char* const kTwentyZeros = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

// The order of positions within a row is the order of the numbers in the stored text, so a
// position inserted in the middle would misread existing databases. The values for eight cameras
// are spread over several rows: exposeTime keeps cameras 0 to 3 in its own row, 4 and 5 at the
// start of system5, and 6 and 7 at the start of system6. Adjust, sharpness and contrast are split
// the same way.
const QVector<Row>& rows()
{
    static const QVector<Row> table = {
        {"trigInDelay", range(40, 8), nullptr},
        {"exposeTime", range(0, 4), nullptr},
        {"sharp", range(16, 4), nullptr},
        {"contrast", range(24, 4), nullptr},
        {"adjustPlus", range(8, 4), nullptr},
        {"numFailDetect", {kMachineType, 168, S, 170, S, 171, 172, 175}, nullptr},
        {"numAllDetect", range(32, 8), nullptr},
        {"isPswUsed", {98}, nullptr},
        {"password", {}, nullptr},
        {"system1", {85, 100, 94, 96, 95, 169, 110, 104, S}, nullptr},
        {"system2", {97, 102, 162, 103, 111, 112, 121, 124, 120, 130, 131, 155, kLanguage, 142, 143,
                     105, 106, 114}, nullptr},
        {"system3", {123, 133, 107, 134, 135, 136, 137, 138, 108, 140, 139}, nullptr},
        {"system4", {99, 116, 117}, nullptr},
        {"system5", {4, 5, 12, 13, 20, 21, 28, 29, 126, 176, 127, 270, 128}, nullptr},
        {"system6", {6, 7, 14, 15, 22, 23, 30, 31, 115, 141, 147, 132}, nullptr},
        {"system7", {158, 159, 160, 163, 76, 77, 78, 161, 79, 164, 144, 203, 145, 152, 80, 81, 82, 83,
                     84, 173}, "0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"system8", QVector<int>{204} + range(213, 8) + range(221, 8) + QVector<int>{125, 146, 148},
         kTwentyZeros},
        {"system9", range(205, 8) + QVector<int>{118, 119, 129, 113, 157, S, S, S, S, S, 320, S},
         kTwentyZeros},
        {"system10", range(238, 8) + range(246, 8) + QVector<int>{S, S, S, S}, kTwentyZeros},
        {"system11", range(271, 8) + range(287, 8) + QVector<int>{S, S, S, S}, kTwentyZeros},
        {"system12", QVector<int>{149} + range(303, 8) + range(311, 8) + QVector<int>{150, 151, 165},
         kTwentyZeros},
        {"system13", QVector<int>(16, S) + QVector<int>{174, 153, S, 154}, kTwentyZeros},
        {"system14", QVector<int>{122, S, 156} + QVector<int>(17, S), kTwentyZeros},
    };
    return table;
}

// The name must be in the table: the end of the function is declared unreachable, so an unknown
// name is undefined behaviour. A name added to kLoadOrder therefore needs its row in rows() too.
const Row& row(const char* name)
{
    for (const Row& r : rows()) {
        if (std::strcmp(r.name, name) == 0)
            return r;
    }
    Q_UNREACHABLE();
}

// Rows in the order the load reads them (the last scratch value read wins).
const char* const kLoadOrder[] = {
    "trigInDelay", "exposeTime", "adjustPlus", "numFailDetect", "numAllDetect", "isPswUsed",
    "password", "system1", "system2", "system3", "system4", "sharp", "contrast", "system5",
    "system6", "system7", "system8", "system9", "system10", "system11", "system12", "system13",
    "system14"};

// The cast to unsigned turns negative values into very large ones, so one comparison refuses both
// sides: -1 becomes 4294967295 and counts as above 10000.
bool above(int value, quint32 max)
{
    return quint32(value) > max;
}

// Negative values are caught by the upper limit here, for the same reason as in above().
bool outside(int value, quint32 min, quint32 max)
{
    return quint32(value) < min || quint32(value) > max;
}

void logSqlError(const char* what, const QSqlError& error)
{
    qWarning("system parameters: %s failed: %s", what, qUtf8Printable(error.text()));
}

// Missing and Failed are kept apart because a missing row can be inserted and is no error, while
// Failed means that the query itself did not run.
enum class RowRead { Read, Missing, Failed };

// Reads row r into para as the load does: its integers one after another into the row's
// positions (the language position into *language, the machine type into machineType), the
// password row into the password when it fits.
RowRead readRow(QSqlQuery& query, const Row& r, WizardPara& para, int* language)
{
    query.prepare("SELECT value FROM sysparam WHERE name = ?");
    query.addBindValue(QString::fromLatin1(r.name));
    if (!query.exec())
        return RowRead::Failed;
    if (!query.next()) {
        query.finish();
        return RowRead::Missing;
    }
    const QString text = query.value(0).toString();
    query.finish();
    if (r.positions.isEmpty()) {
        // The password: kept only when it fits the field with its terminating NUL.
        const QByteArray latin = text.toLatin1();
        // The limit is 99 characters, which leaves one byte for the NUL. A longer text leaves the
        // present password in place, and the row still counts as read.
        if (latin.size() < WizardPara::kPasswordBytes) {
            std::memset(para.password, 0, sizeof para.password);
            std::memcpy(para.password, latin.constData(), size_t(latin.size()));
        }
        return RowRead::Read;
    }
    // simplified() turns tabs, line breaks and repeated spaces into single spaces, so the spacing
    // of the stored text does not matter.
    const QStringList tokens = text.simplified().split(' ', Qt::SkipEmptyParts);
    bool reading = true;
    // Runs over the positions, not the tokens: surplus tokens are ignored and positions without a
    // token become 0. For system4 (99, 116, 117) the text "1 x 200" gives 1, 0, 0, because the bad
    // token ends the reading before 200; the range check then turns the two zeros into 3 and 100.
    for (int k = 0; k < r.positions.size(); ++k) {
        int value = 0;
        if (reading && k < tokens.size()) {
            bool ok = false;
            value = tokens.at(k).toInt(&ok);
            if (!ok) {
                // A token that is not a number ends the row; the rest reads as 0.
                value = 0;
                reading = false;
            }
        }
        const int pos = r.positions.at(k);
        // The two negative markers have to be handled before the access by index, as operator[]
        // accepts only 0 to 321.
        if (pos == kLanguage)
            *language = value;
        else if (pos == kMachineType)
            para.machineType = value;
        else
            para[pos] = value;
    }
    return RowRead::Read;
}

} // namespace

WizardPara::WizardPara()
{
    // Clears the password bytes as well, so two new records compare equal. The values set below
    // match the fallbacks in RangeCheckFields. Other fields, such as filterSize, stay at 0 and
    // outside their range until that check has run.
    std::memset(static_cast<void*>(this), 0, sizeof(WizardPara));
    detectOn[1] = 1;
    shapeAccuracy = 5;
    zoomLayers = 5;
    ioSteps = 2;
}

int& WizardPara::operator[](int index)
{
    // Q_ASSERT does nothing in release builds, so there the caller alone is responsible for an
    // index from 0 to 321.
    Q_ASSERT(index >= 0 && index < kPositions);
    return reinterpret_cast<int*>(this)[index];
}

int WizardPara::operator[](int index) const
{
    Q_ASSERT(index >= 0 && index < kPositions);
    return reinterpret_cast<const int*>(this)[index];
}

bool WizardPara::operator==(const WizardPara& other) const
{
    // The bytes behind the password's terminating NUL are compared too. That is why the code that
    // writes a password clears the whole field first; otherwise two records with the same password
    // could differ.
    return std::memcmp(this, &other, sizeof(WizardPara)) == 0;
}

QString WizardPara::passwordText() const
{
    // strnlen stops at the end of the field, so even 100 bytes without a NUL are not read past.
    return QString::fromLatin1(password, int(strnlen(password, sizeof password)));
}

bool WizardPara::setPasswordText(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    // A NUL inside the text is refused because passwordText() would stop there and return a
    // shorter password than the one set.
    if (latin.size() >= kPasswordBytes || latin.contains('\0'))
        return false;
    // Clearing first also supplies the terminating NUL, which the copy leaves out: writing "ab"
    // over "abcd" without it would still read as "abcd".
    std::memset(password, 0, sizeof password);
    std::memcpy(password, latin.constData(), size_t(latin.size()));
    return true;
}

// Overwrites the record row by row and also the global gLan, whose value is stored in system2. A
// failed row does not stop the others, and only the first failure is logged, so an unreadable
// database does not produce one warning per row. The values are taken as stored; RangeCheck has to
// follow.
void WizardPara::LoadFromDatabase(QSqlDatabase& db)
{
    QSqlQuery query(db);
    bool failed = false;
    for (const char* name : kLoadOrder) {
        const Row& r = row(name);
        switch (readRow(query, r, *this, &gLan)) {
        case RowRead::Read:
            break;
        case RowRead::Failed:
            // No table or no readable database: the fields keep their values.
            if (!failed)
                logSqlError(r.name, query.lastError());
            failed = true;
            break;
        case RowRead::Missing:
            // The default goes only into the database. The record keeps its present values for
            // this row, and the inserted numbers are first read by the next load. Rows without a
            // default are left missing until a save inserts them.
            if (r.insertDefault) {
                QSqlQuery insert(db);
                insert.prepare("INSERT INTO sysparam(name, value) VALUES(?, ?)");
                insert.addBindValue(QString::fromLatin1(r.name));
                insert.addBindValue(QString::fromLatin1(r.insertDefault));
                if (!insert.exec())
                    logSqlError("insert of a missing row", insert.lastError());
            }
            break;
        }
    }
}

// Rows are read whole, so the neighbours of a wanted position are overwritten as well: asking for
// 116 also reloads 99 and 117. A missing row is no failure and leaves its fields alone. After a
// false result, rows read before the failing one have already been taken over. The values are not
// range-checked.
bool WizardPara::ReadPositions(QSqlDatabase& db, const QVector<int>& positions)
{
    QSqlQuery query(db);
    int language = 0; // read with its row, never taken
    for (const char* name : kLoadOrder) {
        const Row& r = row(name);
        // The machine type appears in the table under its marker, so it is translated to 166
        // before the comparison. The password row has no positions and is therefore never wanted
        // here.
        const bool wanted = std::any_of(r.positions.cbegin(), r.positions.cend(), [&](int pos) {
            return positions.contains(pos == kMachineType ? kMachineTypeIndex : pos);
        });
        if (wanted && readRow(query, r, *this, &language) == RowRead::Failed)
            return false;
    }
    return true;
}

bool WizardPara::SaveToDatabase(QSqlDatabase& db, int language) const
{
    if (!db.isOpen()) {
        qWarning("system parameters: the parameter database is not open");
        return false;
    }
    // One transaction covers all rows, so an error in the middle leaves the previously stored set
    // complete instead of a mixture of old and new rows.
    if (!db.transaction()) {
        logSqlError("begin of the save", db.lastError());
        return false;
    }
    QSqlQuery update(db);
    QSqlQuery insert(db);
    // Both statements are prepared once and then bound anew for each row.
    if (!update.prepare("UPDATE sysparam SET value = ? WHERE name = ?")
        || !insert.prepare("INSERT INTO sysparam(name, value) VALUES(?, ?)")) {
        logSqlError("save", update.lastError().isValid() ? update.lastError() : insert.lastError());
        db.rollback();
        return false;
    }
    for (const Row& r : rows()) {
        QString value;
        if (r.positions.isEmpty()) {
            value = passwordText();
        } else {
            QStringList parts;
            for (int pos : r.positions) {
                // The language comes from the parameter, not from gLan, so a caller can store a
                // language other than the one in use. For the machine type, position 167 is
                // written instead of 166.
                const int v = pos == kLanguage ? language
                              : pos == kMachineType ? machineTypeSet
                                                    : (*this)[pos];
                parts << QString::number(v);
            }
            value = parts.join(' ');
        }
        const QString name = QString::fromLatin1(r.name);
        update.addBindValue(value);
        update.addBindValue(name);
        bool ok = update.exec();
        // An update that touches no row means that the name is not stored yet, so the row is
        // inserted. The bind order differs between the statements: value then name for the update,
        // name then value for the insert.
        if (ok && update.numRowsAffected() == 0) {
            insert.addBindValue(name);
            insert.addBindValue(value);
            ok = insert.exec();
            if (!ok)
                logSqlError(r.name, insert.lastError());
        } else if (!ok) {
            logSqlError(r.name, update.lastError());
        }
        if (!ok) {
            // The statements are ended before the rollback so that none of them is still active
            // when the transaction closes.
            update.finish();
            insert.finish();
            db.rollback();
            return false;
        }
    }
    update.finish();
    insert.finish();
    if (!db.commit()) {
        logSqlError("commit of the save", db.lastError());
        // A failed commit can leave the transaction open, which would get in the way of the next
        // save.
        db.rollback();
        return false;
    }
    return true;
}

void WizardPara::RangeCheck()
{
    // The record's own limits are kept separate from the global language, so RangeCheckFields can
    // run on a record without changing gLan.
    RangeCheckFields();
    if (above(gLan, 3))
        gLan = 0;
}

// A value out of range is replaced by a fixed fallback, not moved to the nearest limit: an
// exposeTime of 10001 becomes 30, not 10000. This also repairs the zeros that readRow stores for
// missing or unreadable numbers wherever 0 is not allowed.
void WizardPara::RangeCheckFields()
{
    for (int c = 0; c < 8; ++c) {
        if (above(exposeTime[c], 10000))
            exposeTime[c] = 30;
        if (above(adjustPlus[c], 10000))
            adjustPlus[c] = 32;
        if (above(sharp[c], 10000))
            sharp[c] = 0;
        if (above(contrast[c], 10000))
            contrast[c] = 50;
        if (above(gamma[c], 10000))
            gamma[c] = 70;
    }
    if (outside(ioSteps, 2, 8))
        ioSteps = 2;
    if (above(machineType, 2))
        machineType = 0;
    // The load fills only position 166, so the chosen type is set here, after the limit: a stored
    // 7 gives 0 in both. Running this check on a record whose machineTypeSet differs discards that
    // choice.
    machineTypeSet = machineType;
    if (above(preCut, 10000))
        preCut = 0;
    if (above(reMoldTimes, 10000))
        reMoldTimes = 0;
    if (outside(filterSize, 1, 100))
        filterSize = 3;
    if (outside(minArea, 1, 100000))
        minArea = 100;
    if (above(shapeAccuracy, 10))
        shapeAccuracy = 5;
    if (above(zoomLayers, 10))
        zoomLayers = 5;
    if (outside(tempNum, 1, 100))
        tempNum = 10;
    if (above(ngPicNum, 20000))
        ngPicNum = 0;
    if (above(okPicNum, 20000))
        okPicNum = 0;
    if (above(ejectorPulse, 10000))
        ejectorPulse = 0;
    if (above(clampPulse, 10000))
        clampPulse = 0;
    // -1 is a valid value here, so above() cannot be used: it would treat -1 as too large.
    if (motionCorrect != -1 && motionCorrect != 0)
        motionCorrect = -1;
    if (above(angleRange, 180))
        angleRange = 0;
    if (above(autoLogoutTime, 10000))
        autoLogoutTime = 0;
    if (above(amplify, 4))
        amplify = 0;
    if (outside(shapeOffset, 1, 8000))
        shapeOffset = 8000;
    // 0 means never and is let through before the range test; a value from 1 to 29 becomes 600.
    if (screenOffTime != 0 && outside(screenOffTime, 30, 9999))
        screenOffTime = 600;
    if (above(cameraSpeed, 100))
        cameraSpeed = 12;
    if (above(inputTimeout, 100000000))
        inputTimeout = 60;
    if (above(comPort, 100))
        comPort = 0;
    if (outside(minSpot, 1, 100))
        minSpot = 3;
    if (above(scratch, 100000000))
        scratch = 0;
}

void WizardPara::DetectionFunctionRule()
{
    // At least one of the seven functions has to stay on, and defectOn is the one switched on when
    // all are 0, as in a newly constructed record. ignoreAreaOn and manualLocateOn do not count as
    // detection functions here.
    if (defectOn == 0 && spotOn == 0 && blackAreaOn == 0 && whiteAreaOn == 0 && whiteNumOn == 0
        && blackNumOn == 0 && similarityOn == 0)
        defectOn = 1;
}

// Recomputes detectOn and trigInput from machineType, moldSelect, prodDetectOn and semiAuto,
// overwriting what these fields held for the points concerned. It has to run again after one of
// those inputs changes, and after the range check, because any type other than 1 or 2 is treated
// as the standard machine.
int WizardPara::DeriveMachineType(int* firstStageOut)
{
    const int P = prodDetectOn;
    const int Pon = P != 0 ? 1 : 0;
    const bool A = semiAuto != 0;
    int stage = -1;
    int dNum;
    reserved254[0] = 4;
    if (machineType == 1 || machineType == 2) {
        dNum = 4;
        // 2 and 3 are both accepted and both end in the last branch below, which selects all
        // moulds.
        if (above(moldSelect, 3))
            moldSelect = 0;
        int code; // trigger code of the chosen moulds
        // Points 0 and 1 belong to the left side, 2 and 3 to the right. The mold point of a chosen
        // side is always on, while its product point follows prodDetectOn. With moldSelect 1 and
        // prodDetectOn 1, detectOn becomes 0, 0, 1, 1 and the first stage is 0.
        if (moldSelect == 0) {
            detectOn[0] = Pon;
            detectOn[1] = 1;
            detectOn[2] = 0;
            detectOn[3] = 0;
            stage = 1;
            code = 0;
        } else if (moldSelect == 1) {
            detectOn[0] = 0;
            detectOn[1] = 0;
            detectOn[2] = Pon;
            detectOn[3] = 1;
            stage = 0;
            code = 3;
        } else {
            detectOn[0] = Pon;
            detectOn[1] = 1;
            detectOn[2] = Pon;
            detectOn[3] = 1;
            // With both sides chosen, stage stays -1, so the caller leaves the cycle's stage as it
            // is.
            code = 255;
        }
        // Type 1 always starts point 0 from input 0; point 1 gets 2, 3 or 255 for left, right or
        // all. Type 2 gives the code itself to point 0, and to point 1 as well unless semiAuto is
        // set: right side with semiAuto gives 3 and 2, without it 3 and 3.
        if (machineType == 1) {
            trigInput[0] = 0;
            trigInput[1] = code == 0 ? 2 : code;
        } else {
            trigInput[0] = code;
            trigInput[1] = A ? 2 : code;
        }
    } else {
        dNum = 2;
        // Only points 0 and 1 are set for this type; detectOn[2] and the entries after it keep
        // what they held.
        detectOn[0] = P;
        detectOn[1] = 1;
        trigInput[0] = 0;
        trigInput[1] = A ? 2 : 0;
        // The contact type of outputs 4 to 7 follows ngEjectorPulse, so the values loaded from
        // system7 for them are replaced: 0 gives contact type 1, any other value gives 0.
        const int state = ngEjectorPulse == 0 ? 1 : 0;
        for (int i = 4; i < 8; ++i)
            outInitState[i] = state;
    }
    if (firstStageOut)
        *firstStageOut = stage;
    return dNum;
}

int WizardPara::ApplyMachineType(bool setDNum)
{
    int stage = -1;
    const int dNum = DeriveMachineType(&stage);
    // With setDNum false, only the record changes, so a copy can be derived without altering the
    // point count the running program uses.
    if (setDNum)
        gDNum = dNum;
    return stage;
}

int WizardPara::LoadDatafromFile()
{
    // The current parameter group.
    paraGroup = 0;
    // paraGroup belongs to no database row, so LoadFromDatabase does not overwrite what is read
    // here. Text that is not a number gives 0, and a file that cannot be opened for reading is
    // created with 0.
    QFile add("sysadd.txt");
    if (add.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&add);
        in >> paraGroup;
        if (in.status() != QTextStream::Ok)
            paraGroup = 0;
        add.close();
    } else if (add.open(QIODevice::WriteOnly)) {
        add.write(QByteArray::number(paraGroup));
        add.close();
    } else {
        qWarning("system parameters: sysadd.txt cannot be created");
    }

    // The rows of PARAM.db.
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    if (db.isOpen())
        LoadFromDatabase(db);
    else
        qWarning("system parameters: the parameter database is not open; start values are used");

    // Ranges, the detection function rule and the fields that follow the machine type.
    RangeCheck();
    // Follows the range check, which has already brought machineType into 0 to 2 and moldSelect's
    // companions into their limits.
    DetectionFunctionRule();
    const int stage = ApplyMachineType(true);

    // Names of the I/O signals.
    QFile names("name.txt");
    if (names.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&names);
        in.setCodec("UTF-8");
        // Takes one name per line. A file of five lines leaves entries 5 to 7 empty, without
        // falling back to the built-in texts. Entries 8 and up are not touched.
        for (int i = 0; i < 8; ++i)
            gaName[i] = in.atEnd() ? QString() : in.readLine();
        names.close();
    } else {
        // Text ids, one line per machine type and one column per signal, inputs first and then
        // outputs. Type 1 with signal 2 gives id 376, looked up in the column of the current
        // language. gaLanStr must already be filled at this point, or the names come out empty.
        static const int kTexts[3][8] = {
            {301, 302, 303, 304, 305, 306, 307, 304},
            {301, 302, 376, 377, 305, 378, 307, 304},
            {379, 380, 381, 382, 378, 306, 307, 304},
        };
        const int type = (machineType >= 0 && machineType <= 2) ? machineType : 0;
        const int lan = (gLan >= 0 && gLan <= 3) ? gLan : 0;
        for (int i = 0; i < 8; ++i)
            gaName[i] = gaLanStr[kTexts[type][i]][lan];
    }
    return stage;
}

bool WizardPara::SaveDatatoFile()
{
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    // A connection that is not open is reported as false by SaveToDatabase. paraGroup is not among
    // the rows and needs SaveAddFile.
    return SaveToDatabase(db, gLan);
}

bool WizardPara::SaveAddFile()
{
    QFile add("sysadd.txt");
    if (!add.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("system parameters: sysadd.txt cannot be written");
        return false;
    }
    const QByteArray text = QByteArray::number(paraGroup) + '\n';
    // A short write counts as a failure; the old content is already gone by then, because opening
    // truncates the file.
    const bool ok = add.write(text) == text.size();
    add.close();
    return ok;
}

void WizardPara::SaveChkDBItem(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    QSqlQuery query(db);
    query.prepare("SELECT value FROM sysparam WHERE name = ?");
    query.addBindValue(name);
    // An existing row keeps its value, whatever it is. If the query itself fails, the insert is
    // still tried and its error is logged.
    if (query.exec() && query.next())
        return;
    query.finish();
    // A single "0" is enough for a row of any length, since readRow fills the positions without a
    // token with 0.
    query.prepare("INSERT INTO sysparam(name, value) VALUES(?, '0')");
    query.addBindValue(name);
    if (!query.exec())
        logSqlError("insert of a row", query.lastError());
}
