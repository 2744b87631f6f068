// The four-language text table: contents of every row, agreement of the four columns, the signal
// name tables, and the parsing of the table file.

#include "app/globals.h"
#include "app/texttable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Checks the table gaLanStr, indexed by text id and then by one of these columns, against lists of
// ids, empty cells and sample texts kept here. The fixture fills the global table once, and its
// tests then only read it, so they can run in any order. One group of tests checks which cells are
// filled, another compares the columns of a row with each other, and a third compares exact texts.
// The parser is also run directly, into separate arrays, so bad input never touches the shared
// table.
enum Column { kZh = 0, kEn = 1, kTw = 2, kJa = 3 };

// The text ids in use; every other id up to 2047 is empty in all four languages.
const std::vector<std::pair<int, int>> kAssignedRuns = {
    {0, 152}, {154, 320}, {323, 529}, {540, 577}, {579, 631}, {640, 647}, {649, 677}, {690, 694}, {700, 706}, {710, 710}, {720, 723}, {730, 732}, {740, 740}, {750, 775}, {780, 782}};

// Both ends of a run are included: 152 and 154 are assigned, while 153 falls between two runs and
// is not.
bool IsAssigned(int id)
{
    for (const auto& r : kAssignedRuns)
        if (id >= r.first && id <= r.second)
            return true;
    return false;
}

// Cells that stay empty on purpose: id and column.
const std::set<std::pair<int, int>> kEmptyCells = {
    {549, kEn}, {552, kEn}, {553, kEn}, {555, kEn}, {557, kEn}, {561, kEn},
    {557, kJa}, {621, kJa}, {622, kJa}, {623, kJa}};

// Rows whose four cells are fixed as given (their columns say different things), so their line
// layout is not compared.
const std::set<int> kGivenRows = {158, 159, 317, 363, 369, 541, 542, 543, 549, 552,
                                  553, 555, 557, 561, 612, 621, 622, 623, 657, 658};

class TextTableTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one. The returned row count is
    // kept in a static member because every test gets a new fixture object.
    static void SetUpTestSuite() { filled = FillTextTable(); }
    static int filled;
};
int TextTableTest::filled = 0;

// Keeps repeated markers and sorts them, since word order differs between languages: "%2 of %1"
// and "%1, %2" both give %1, %2. Only the marker itself is taken, so "%1is" yields "%1".
QStringList Placeholders(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("%(\\d+)"));
    QStringList out;
    auto it = re.globalMatch(s);
    while (it.hasNext())
        out << it.next().captured(0);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the breaks in order and in their exact form, so "\r\n" in one column does not match "\n"
// in another. The two-character form is tried first; otherwise one "\r\n" would count as two
// breaks.
QStringList LineBreaks(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("\r\n|\n|\r"));
    QStringList out;
    auto it = re.globalMatch(s);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

// Spaces at the start and end of every line, as pairs of counts.
std::vector<std::pair<int, int>> EdgeSpaces(const QString& s)
{
    std::vector<std::pair<int, int>> out;
    // "with \r\n up" splits into "with " and " up", giving the pairs (0,1) and (1,0).
    for (const QString& line : s.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        int lead = 0;
        while (lead < line.size() && line.at(lead) == QLatin1Char(' '))
            ++lead;
        int trail = 0;
        // Stopping at the leading count keeps a line of spaces from being counted twice: three
        // spaces alone give (3,0).
        while (trail < line.size() - lead && line.at(line.size() - 1 - trail) == QLatin1Char(' '))
            ++trail;
        out.emplace_back(lead, trail);
    }
    return out;
}

// Same order as Column; used to name the language in failure messages.
const char* const kLanguage[4] = {"zh_CN", "en", "zh_TW", "ja"};

} // namespace

TEST_F(TextTableTest, FillsExactlyTheAssignedIds)
{
    int assigned = 0;
    for (int id = 0; id < 2048; ++id) {
        if (IsAssigned(id)) {
            ++assigned;
            continue;
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(gaLanStr[id][c].isEmpty()) << "id " << id << " " << kLanguage[c];
    }
    // Guards the run list itself: the inclusive lengths, 153 + 167 + 207 and so on, add up to 705,
    // so an edited run shows up even if the table was changed to match.
    EXPECT_EQ(assigned, 705);
    // The fill counts rows, not cells, so a full table gives 705 and not four times that.
    EXPECT_EQ(filled, assigned);
}

TEST_F(TextTableTest, CompiledInFileParsesCleanly)
{
    QFile file(QString::fromLatin1(kTextTableResource));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Static storage keeps 8192 strings off the stack, and a separate array leaves the shared
    // table alone.
    static QString scratch[2048][4];
    QStringList errors;
    EXPECT_EQ(ParseTextTable(file.readAll(), scratch, 2048, &errors), 705);
    // The row count does not say why a line was refused; an empty error list shows that none was.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TextTableTest, NoRequiredCellIsEmptyAndNamedEmptyCellsAre)
{
    for (int id = 0; id < 2048; ++id) {
        if (!IsAssigned(id))
            continue;
        for (int c = 0; c < 4; ++c) {
            const bool wantEmpty = kEmptyCells.count({id, c}) > 0;
            // Checked both ways: filling a cell listed in kEmptyCells fails just as leaving a
            // required one empty does. A new translation there means removing its entry from the
            // list.
            EXPECT_EQ(gaLanStr[id][c].isEmpty(), wantEmpty) << "id " << id << " " << kLanguage[c];
        }
    }
}

TEST_F(TextTableTest, ColumnsCarryTheSamePlaceholdersLineBreaksAndEdgeSpaces)
{
    for (int id = 0; id < 2048; ++id) {
        if (!IsAssigned(id))
            continue;
        // The reference is the English cell, or the simplified-Chinese one where English is empty.
        const int ref = gaLanStr[id][kEn].isEmpty() ? kZh : kEn;
        // This is never empty for an assigned row that passes the previous test, because
        // kEmptyCells lists no simplified-Chinese cell. Rows without English are all in kGivenRows
        // too, so the Chinese reference serves only the placeholder check.
        const QString& r = gaLanStr[id][ref];
        for (int c = 0; c < 4; ++c) {
            const QString& s = gaLanStr[id][c];
            if (s.isEmpty())
                continue;
            // Compared even for the rows in kGivenRows, because QString::arg needs the marker:
            // without it the value would be missing from the shown text in that language.
            EXPECT_EQ(Placeholders(s), Placeholders(r)) << "id " << id << " " << kLanguage[c];
            if (kGivenRows.count(id))
                continue;
            EXPECT_EQ(LineBreaks(s), LineBreaks(r)) << "id " << id << " " << kLanguage[c];
            EXPECT_EQ(EdgeSpaces(s), EdgeSpaces(r)) << "id " << id << " " << kLanguage[c];
        }
    }
}

// The expected text is UTF-8 and is compared byte for byte with the cell, so spaces, line breaks
// and full-width punctuation all count. A deliberate change of wording in the table has to be
// repeated in the list below.
struct SpotCheck {
    int id;
    int column;
    const char* text;
};

const SpotCheck kSpotChecks[] = {
    {0, kEn, "Camera parameter file error!"},
    {1, kEn, "Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!"},
    {31, kEn, "Point %1 "},
    {35, kEn, "Note: The polygon area with \r\n up to 20 vertices!"},
    {43, kEn, "Camera %1"},
    {68, kEn, "If you want to delete the first \r\ntemplate, please click \"Resample\"!"},
    {73, kEn, "Detection %2 of camera %1 "},
    {77, kEn, "Spot Detection, the minimum gradation is %1,the maximum gradation is %2, the minimum area is %3,the maximum area is %4"},
    {78, kEn, "Defect Detection,the sensitivity is %1,, the filter size is %2, the alarm area is %3"},
    {86, kEn, "，Changing the maximum gradation from %1 to %2"},
    {94, kEn, ", Changing the sensitivity  from %1 to %2"},
    {110, kEn, "%1  Cycle %2S"},
    {119, kEn, "Note: The same of two parameters has \r\n been enabled, take the product para-\r\nmeter as the standard，the parameter \r\n of detection mold is no need to set!"},
    {127, kEn, "Stop Detection"},
    {136, kEn, "Start Detection"},
    {158, kZh, "大写"}, {158, kEn, "Lower"}, {158, kTw, "大寫"}, {158, kJa, "大文字"},
    {159, kEn, "Capital"},
    {190, kEn, "Ejector pulse when NG in prod, don't' alarm"},
    {204, kEn, "  Break"},
    {211, kEn, "  Close"},
    {212, kEn, "Live↔Temp"},
    {218, kEn, "camera %1 detection %2 %3  %5 / %4    %6"},
    {236, kEn, ", The time delay for detection %1is changed from %2 to %3"},
    {250, kZh, "启用"}, {251, kZh, "不用"},
    {286, kEn, "Restore the parameter group to %1"}, {286, kZh, "参数组还原为%1"},
    {296, kEn, "Please click on \"OK\" to exit!"},
    {309, kEn, "Note: The change of IO Port or Color\r\ncamera or Gray channel or Lens Optimi-\r\nzation need to restart to take effect!"},
    {316, kEn, "NG %1 / Total %2      FPS %3"},
    {317, kZh, "简体中文"}, {317, kEn, "English"}, {317, kTw, "繁體中文"}, {317, kJa, "日文"},
    {328, kZh, "网络参数"},
    {335, kEn, "Warnning: No Input Signal"},
    {345, kEn, "delay” setting"},
    {355, kEn, "Be sure that the sample has  \r\n been successful?"},
    {363, kZh, "设 备 号"}, {363, kJa, "デバイス番号"},
    {369, kJa, "初心者インターフェース"},
    {370, kZh, "松开手进入触摸屏校正..."},
    {404, kEn, "   Open"},
    {455, kEn, "    RSV"},
    {458, kEn, "calibrate \n touch screen"},
    {495, kEn, "   Input %1"},
    {527, kEn, "Are you sure you want to \r\n re年store the default settings"},
    {542, kZh, "OK总数"}, {542, kEn, "OK total"}, {543, kZh, "NG总数"},
    {549, kZh, "早班 / 晚班"}, {549, kJa, "早番/夜勤"},
    {552, kZh, "统计文件不存在，需要重启来生成它"},
    {552, kJa, "統計ファイルが存在しません。\n生成するには再起動が必要です"},
    {557, kZh, "参数组:"}, {557, kTw, "參數組:"},
    {602, kZh, "服务器IP:"},
    {612, kZh, "默认DNS:"}, {612, kEn, "Default DNS"}, {612, kTw, "預設閘道器"}, {612, kJa, "DNS"},
    {621, kTw, "報警後禁止重繪影像"},
    {629, kEn, "When the finished product is NG, skip directly after opening and closing the safety door, and recheck the mold cavity"},
    {651, kEn, "Load other plugins"},
    {652, kEn, "complete"},
    {653, kEn, "Default is the default parameter \n group and cannot be operated on. \n Please choose a new name for backup!"},
    {657, kZh, "警告：相机通讯异常，请关机尝试拔插\n接口后开机重试！"},
    {657, kEn, "camera disconnect"},
    {657, kJa, "警告: カメラの通信が異常です。\n シャットダウンしてインターフェースを取り外し、\n電源を入れてもう一度お試しください。"},
    {659, kEn, "When the mold cavity detects NG, \n he mold closes and outputs pulses. \n It may not alarm if it does not."},
    {668, kEn, "When updating, please confirm whether \nthe version numbers of the corresponding \nversions are consistent? If the version number \nis not the same series, please do not update, \notherwise it will cause the system to crash!"},
    {669, kZh, "wifi密码:"}, {669, kEn, "password:"},
    {670, kEn, "end current\n polygon"},
    {671, kEn, "Enable continuation area"},
};

TEST_F(TextTableTest, SpotChecks)
{
    for (const SpotCheck& s : kSpotChecks)
        EXPECT_EQ(gaLanStr[s.id][s.column].toStdString(), std::string(s.text))
            << "id " << s.id << " " << kLanguage[s.column];
}

TEST_F(TextTableTest, LookupFollowsTheLanguageColumn)
{
    const int saved = gLan;
    const char* names[4] = {"简体中文", "English", "繁體中文", "日文"};
    // The global itself is the loop counter and ends at 4, which is no column, so the saved value
    // must be put back afterwards.
    for (gLan = 0; gLan < 4; ++gLan)
        EXPECT_EQ(gaLanStr[317][gLan], QString::fromUtf8(names[gLan]));
    gLan = saved;

    EXPECT_EQ(gaLanStr[286][kEn].arg(QStringLiteral("A1")), QStringLiteral("Restore the parameter group to A1"));
    EXPECT_EQ(gaLanStr[286][kZh].arg(QStringLiteral("A1")), QString::fromUtf8("参数组还原为A1"));
    // An empty cell stays empty on lookup; no other language is put in its place.
    EXPECT_TRUE(gaLanStr[549][kEn].isEmpty());
    EXPECT_FALSE(gaLanStr[549][kTw].isEmpty());
}

// These names are C strings in arrays of their own and need no FillTextTable, hence a plain TEST
// without the fixture. Column 3 must equal column 1 in all 14 output and 16 input rows.
TEST(SignalNames, JapaneseRepeatsEnglishAndRowsAreAsListed)
{
    for (int r = 0; r < 14; ++r) {
        EXPECT_STREQ(gOutName[r][3], gOutName[r][1]) << "output " << r;
        for (int c = 0; c < 4; ++c)
            EXPECT_GT(std::strlen(gOutName[r][c]), 0u);
    }
    for (int r = 0; r < 16; ++r) {
        EXPECT_STREQ(gInName[r][3], gInName[r][1]) << "input " << r;
        for (int c = 0; c < 4; ++c)
            EXPECT_GT(std::strlen(gInName[r][c]), 0u);
    }
    // The samples include the first and last row of both arrays, so a shifted list is noticed.
    EXPECT_STREQ(gOutName[0][0], "允许合模");
    EXPECT_STREQ(gOutName[8][1], "Al thread");
    EXPECT_STREQ(gOutName[13][2], "機手動作");
    EXPECT_STREQ(gInName[0][1], "Mol op");
    EXPECT_STREQ(gInName[7][2], "復位鍵");
    EXPECT_STREQ(gInName[15][0], "中子C退");
}

TEST(TextTableParse, EscapesLineEndsAndBadRows)
{
    // Eight rows accept ids 0 to 7, which makes the id 8 below the first one out of range.
    static QString t[8][4];
    // "\t" is a real tab that separates cells, while "\\t" reaches the parser as a backslash and a
    // letter to be unescaped. The byte order mark, comment, heading and blank line are passed over
    // without an error.
    const QByteArray data =
        "\xEF\xBB\xBF# comment\r\n"
        "id\tzh_CN\ten\tzh_TW\tja\r\n"
        "\r\n"
        "1\ta\\r\\nb\tline\\nbreak\t tab\\there \tback\\\\slash\\x\r\n"
        "2\tonly\tthree\tcolumns\r\n"
        "3\ta\tb\tc\td\te\r\n"
        "x\ta\tb\tc\td\r\n"
        "8\ta\tb\tc\td\r\n"
        "1\tagain\tb\tc\td\r\n"
        "4\t\t\t\t\r\n"
        "5\tlast\tline\twithout\tnew\\|line";
    QStringList errors;
    // Rows 1, 4 and 5 count: row 4 has four empty cells but is well formed, and row 5 ends without
    // a line break.
    EXPECT_EQ(ParseTextTable(data, t, 8, &errors), 3);
    // The later row with id 1 is refused, so the first text stays instead of "again".
    EXPECT_EQ(t[1][0], QStringLiteral("a\r\nb"));
    EXPECT_EQ(t[1][1], QStringLiteral("line\nbreak"));
    EXPECT_EQ(t[1][2], QStringLiteral(" tab\there "));
    // An unknown escape such as "\x" is kept as it stands, backslash included.
    EXPECT_EQ(t[1][3], QStringLiteral("back\\slash\\x"));
    // A row with the wrong number of cells is dropped whole, not stored as far as it goes.
    EXPECT_TRUE(t[2][0].isEmpty());
    EXPECT_TRUE(t[3][0].isEmpty());
    EXPECT_TRUE(t[4][0].isEmpty());
    EXPECT_EQ(t[5][3], QStringLiteral("new") + QChar(0x200B) + QStringLiteral("line")); // a word boundary
    EXPECT_EQ(errors.size(), 5) << errors.join(QLatin1Char('\n')).toStdString(); // 2, 3, x, 8, repeated 1
}
