// The ZRP text protocol's grammar, I/O word texts, the cell configuration text and the camera
// configuration file: no sockets.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include "NetCore/udp_io_t2v.h"
#include "NetCore/udp_scam_t2v.h"
#include "NetCore/zrp_cellcfg.h"
#include "NetCore/zrp_text.h"
#include "testsupport.h"

namespace {

// One row of the parser table. The datagram is a QByteArray because some rows hold zero bytes in
// the middle. The expected body is not stored: it has to equal the fields joined with semicolons.
// Fields count only where ok is true.
struct ParseCase {
    const char* name;
    QByteArray datagram;
    bool ok;
    QStringList fields;
};

TEST(ZrpGrammar, ParsingSteps)
{
    // Five characters is the least that passes: "<A7>" is too short, while "<AB;>" passes with an
    // empty second field. "<A7x>>" is long enough and has both brackets but no semicolon, so it is
    // refused. The rows with zero bytes give their length explicitly, since a plain literal would
    // end at the zero. In the last of them the text is cut to "<A;7", which has no closing
    // bracket. Byte e9 must come out as one Latin-1 character, not as broken UTF-8.
    const ParseCase cases[] = {
        {"shortest message", "<A;7>", true, {"A", "7"}},
        {"spaces anywhere", " < A ; 7 > ", true, {"A", "7"}},
        {"one carriage return at the end", "<A;7>\r", true, {"A", "7"}},
        {"carriage return and line feed", "<A;7>\r\n", false, {}},
        {"two carriage returns", "<A;7>\r\r", false, {}},
        {"role alone", "<A>", false, {}},
        {"four characters", "<A7>", false, {}},
        {"no opening bracket", "xA;7>", false, {}},
        {"no closing bracket", "<A;7x", false, {}},
        {"empty datagram", "", false, {}},
        {"carriage return alone", "\r", false, {}},
        {"one field", "<A7x>>", false, {}},
        {"two-letter role, empty number", "<AB;>", true, {"AB", ""}},
        {"empty fields kept", "<C;4;;>", true, {"C", "4", "", ""}},
        {"text ends at the first zero byte", QByteArray("<A;7>\0<S;1>", 11), true, {"A", "7"}},
        {"zero byte before the end", QByteArray("<A;7\0>", 6), false, {}},
        {"8-bit characters", "<C;21;\xe9;x>", true, {"C", "21", QString::fromLatin1("\xe9"), "x"}},
    };
    for (const ParseCase& c : cases) {
        QString body;
        QStringList fields;
        EXPECT_EQ(ZRP_Text::parse(c.datagram, body, fields), c.ok) << c.name;
        // What parse leaves in body and fields after a refusal is not pinned down, so callers have
        // only its return value to go by.
        if (c.ok) {
            EXPECT_EQ(fields, c.fields) << c.name;
            // The body is the text between the brackets with spaces already gone: " < A ; 7 > "
            // gives "A;7".
            EXPECT_EQ(body, c.fields.join(';')) << c.name;
        }
    }
}

TEST(ZrpGrammar, NumberIsDecimalOrZero)
{
    // The base is fixed at ten: "07" is not read as octal, nor "0x7" as hexadecimal. Text that is
    // no number, or is too large for an int, gives 0, so a caller cannot tell these from a real
    // "0".
    EXPECT_EQ(ZRP_Text::number("7"), 7);
    EXPECT_EQ(ZRP_Text::number("07"), 7);
    EXPECT_EQ(ZRP_Text::number("22"), 22);
    EXPECT_EQ(ZRP_Text::number(""), 0);
    EXPECT_EQ(ZRP_Text::number("x7"), 0);
    EXPECT_EQ(ZRP_Text::number("0x7"), 0);
    EXPECT_EQ(ZRP_Text::number("99999999999"), 0);
}

TEST(ZrpGrammar, BuildJoinsFieldsWithoutSpacesOrLineEnd)
{
    // Six fields need five semicolons even when the last two are empty. A reader that counts
    // fields relies on the trailing separators.
    EXPECT_EQ(ZRP_Text::build({"S", "1", "BOX", "0", "", ""}), "<S;1;BOX;0;;>");
    EXPECT_EQ(ZRP_Text::build({"A", "7"}), "<A;7>");
}

TEST(ZrpWords, TextOfAWordIsBitZeroFirst)
{
    // Only the low eight bits are written, lowest first: 5 is 1 + 4, so positions 0 and 2 are set.
    // 256 has only bit 8 and comes out as all zeros, while -1 has every low bit set.
    const QPair<int, const char*> cases[] = {
        {5, "10100000"}, {0, "00000000"}, {256, "00000000"}, {129, "10000001"}, {-1, "11111111"}, {8, "00010000"},
    };
    for (const auto& c : cases) {
        // The box class and the manager class both offer this conversion, and both run through one
        // table so that they cannot drift apart.
        EXPECT_EQ(UDP_IO_T2v::ChgIO_Int2ASCII(c.first), c.second) << c.first;
        EXPECT_EQ(ZRP_Interaction_Manager::ChgIO_Int2ASCII(c.first), c.second) << c.first;
    }
}

TEST(ZrpWords, ValueOfATextKeepsItsEdgeCases)
{
    // Each character adds its digit shifted left by its position, so "1x1" is 1 + 4 = 5 and "01"
    // is 2. A 1 at position 31 lands in the sign bit, hence the cast. Positions from 32 on must be
    // left out, because shifting a 32-bit int that far is undefined in C++.
    const QPair<QString, int> cases[] = {
        {"10100000", 5},
        {"1x1", 5},                              // x holds position 1
        {"2", 2},                                // a digit is shifted, not tested for 0/1
        {"", 0},
        {"000000001", 256},                      // every character counts
        {QString(31, '0') + "1", int(0x80000000u)},
        {QString(32, '0') + "1", 0},             // positions from 32 on add nothing
        {"01", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UDP_IO_T2v::ChgIO_ASCII2Int(c.first), c.second) << c.first.toStdString();
        EXPECT_EQ(ZRP_Interaction_Manager::ChgIO_ASCII2Int(c.first), c.second) << c.first.toStdString();
    }
    // The round trip holds for 0 to 255 only, as the text has no room for higher bits.
    for (int word = 0; word < 256; ++word)
        ASSERT_EQ(ZRP_Text::wordValue(ZRP_Text::wordText(word)), word);
}

TEST(ZrpWords, HandlersTakeOnlyEightZerosAndOnes)
{
    // This check is much stricter than the value conversion, which takes text of other lengths and
    // other digits. In "10100002" the last digit would become 2 shifted by 7, that is 256, a bit
    // outside the eight of a word.
    EXPECT_TRUE(ZRP_Text::isWord("10100000"));
    EXPECT_TRUE(ZRP_Text::isWord("00000000"));
    for (const char* bad : {"1010000", "101000001", "1010000x", "10100002", "", "1010 000"})
        EXPECT_FALSE(ZRP_Text::isWord(bad)) << bad;
}

TEST(ZrpGrammar, DottedAddresses)
{
    for (const char* good : {"10.77.0.1", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(ZRP_Text::isIPv4(good)) << good;
    // Four parts are required, each from 0 to 255. "0001" is refused for its length although its
    // value would be in range.
    for (const char* bad : {"", "10.77.0", "10.77.0.256", "10.77.0.1.2", "10.77..1", "a.b.c.d", "10.77.0.-1",
                            "10.77.0.0001"})
        EXPECT_FALSE(ZRP_Text::isIPv4(bad)) << bad;
}

TEST(ZrpGrammar, CellTextFollowsTheFirstNonEmptyThirdField)
{
    // The prefix is skipped, then the first non-empty field is taken as the uuid, and the rest is
    // the cell text.
    QString text;
    ASSERT_TRUE(ZRP_Text::cellTextOf("A;22;CAM1;(M7);();();()", "A;22;", text));
    EXPECT_EQ(text, "(M7);();();()");
    // An empty third field: the first group is taken as the uuid.
    ASSERT_TRUE(ZRP_Text::cellTextOf("A;22;;(M7);();();()", "A;22;", text));
    // Only three groups are left here, and ZRP_CellCfg::parse refuses three groups, so a request
    // without a uuid cannot end up as a configuration.
    EXPECT_EQ(text, "();();()");
    ASSERT_TRUE(ZRP_Text::cellTextOf("C;21;CAM2;();();();()", "C;21;", text));
    EXPECT_EQ(text, "();();();()");
    // Refused in turn: nothing after the uuid, nothing after the prefix, and a prefix other than
    // the one asked for.
    EXPECT_FALSE(ZRP_Text::cellTextOf("A;22;CAM1", "A;22;", text));
    EXPECT_FALSE(ZRP_Text::cellTextOf("A;22;", "A;22;", text));
    EXPECT_FALSE(ZRP_Text::cellTextOf("C;21;CAM2;()", "A;22;", text));
}

// ---- Cell configuration text ----

ZRP_Procotol_Device_Cell cell(const char* uuid, const char* address)
{
    ZRP_Procotol_Device_Cell c;
    c.uuid = uuid;
    c.address = address;
    return c;
}

// The first sub-camera repeats the main camera on purpose, to show where make leaves an entry out
// and save does not. Other tests count on exactly three sub-cameras.
ZRP_Procotol_Struct exampleCell()
{
    ZRP_Procotol_Struct cfg;
    cfg.machine_id = "M7";
    cfg.io = cell("IOB1", "192.168.10.20");
    cfg.main_camera = cell("CAM1", "192.168.10.31");
    cfg.subcameras = {cell("CAM1", "192.168.10.31"), cell("CAM2", "192.168.10.32"), cell("CAM3", "192.168.10.33")};
    return cfg;
}

TEST(ZrpCellText, MakeWritesCompleteGroupsOnly)
{
    // An empty record still yields all four groups, since parse needs each of them present.
    EXPECT_EQ(ZRP_CellCfg::make(ZRP_Procotol_Struct()), "();();();()");
    EXPECT_EQ(ZRP_CellCfg::make(exampleCell()),
              "(M7);(IOB1;192.168.10.20);(CAM1;192.168.10.31);(CAM2;192.168.10.32;CAM3;192.168.10.33)")
        << "the entry on the main camera's address is not written";

    ZRP_Procotol_Struct cfg = exampleCell();
    // A device with only a uuid or only an address is left out, and its group stays as an empty
    // pair of brackets.
    cfg.io.address.clear();
    cfg.subcameras = {cell("CAM2", "")};
    EXPECT_EQ(ZRP_CellCfg::make(cfg), "(M7);();(CAM1;192.168.10.31);()");
    cfg.subcameras = {cell("CAM1", "192.168.10.31")};
    EXPECT_EQ(ZRP_CellCfg::make(cfg), "(M7);();(CAM1;192.168.10.31);()");
    // The same sub-camera that was dropped a moment ago is now written, because there is no main
    // camera left with its address.
    cfg.main_camera = ZRP_Procotol_Device_Cell();
    EXPECT_EQ(ZRP_CellCfg::make(cfg), "(M7);();();(CAM1;192.168.10.31)");
    EXPECT_EQ(ZRP_Interaction_Manager::MakeCamCfg2Str(exampleCell()), ZRP_CellCfg::make(exampleCell()));
}

struct CellParseCase {
    const char* text;
    bool ok;
    const char* machine;
    const char* io;   // "uuid/address", "" for none
    const char* main; // same
    QStringList subs; // "uuid/address"
};

// A pair with both parts empty gives an empty text, and a half-filled one keeps the slash, so "a/"
// shows a uuid without an address.
QString pairText(const ZRP_Procotol_Device_Cell& c)
{
    return c.uuid.isEmpty() && c.address.isEmpty() ? QString() : c.uuid + "/" + c.address;
}

TEST(ZrpCellText, ParseTakesFourGroups)
{
    // Only a missing group makes parse fail. A group with the wrong number of parts is read as
    // empty and the rest still counts: "(a;b;c)" drops the whole sub-camera list, not just the odd
    // last part. An empty part does count, so "(a;;c;d)" gives two entries, the first without an
    // address.
    const CellParseCase cases[] = {
        {"();();();()", true, "", "", "", {}},
        {"(M7);(IOB1;192.168.10.20);(CAM1;192.168.10.31);(CAM2;192.168.10.32;CAM3;192.168.10.33)", true, "M7",
         "IOB1/192.168.10.20", "CAM1/192.168.10.31", {"CAM2/192.168.10.32", "CAM3/192.168.10.33"}},
        {"();();();(a;b;c)", true, "", "", "", {}},       // odd count
        {"();();();(a)", true, "", "", "", {}},           // one part
        {"();();();(a;;c;d)", true, "", "", "", {"a/", "c/d"}},
        {"();(a;b;c);();()", true, "", "", "", {}},       // box with three parts
        {"();(a);(m;1.2.3.4);()", true, "", "", "m/1.2.3.4", {}},
        {"junk(M);();();()junk", true, "M", "", "", {}},  // outside the groups is ignored
        {"();();()", false, "", "", "", {}},
        {"", false, "", "", "", {}},
    };
    for (const CellParseCase& c : cases) {
        ZRP_Procotol_Struct out;
        // These values are planted to tell the outcomes apart: a failed parse must leave the
        // machine id alone, a successful one must reset even the members that the text does not
        // carry.
        out.machine_id = "untouched";
        out.sender_port = 5;
        out.camcfg_str = "old";
        ASSERT_EQ(ZRP_CellCfg::parse(c.text, out), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(out.machine_id, "untouched") << c.text;
            continue;
        }
        EXPECT_EQ(out.machine_id, c.machine) << c.text;
        EXPECT_EQ(pairText(out.io), c.io) << c.text;
        EXPECT_EQ(pairText(out.main_camera), c.main) << c.text;
        QStringList subs;
        for (const ZRP_Procotol_Device_Cell& s : out.subcameras) {
            subs << s.uuid + "/" + s.address;
            // Parsed entries are not numbered; numbering from 1 is done by load.
            EXPECT_EQ(s.index, 0);
        }
        EXPECT_EQ(subs, c.subs) << c.text;
        EXPECT_EQ(out.sender_port, -1) << "a fresh record";
        EXPECT_TRUE(out.camcfg_str.isEmpty());
    }
}

TEST(ZrpCellText, MakeOfParseDiffersWhereTheTextHoldsWhatMakeLeavesOut)
{
    // The first text loses CAM1 from its last group, as it sits on the main camera's address. The
    // second comes back as "();();();(c;d)", because "a" has no address.
    const char* texts[] = {
        "(M7);(IOB1;192.168.10.20);(CAM1;192.168.10.31);(CAM1;192.168.10.31;CAM2;192.168.10.32)",
        "();();();(a;;c;d)",
    };
    for (const char* text : texts) {
        ZRP_Procotol_Struct out;
        ASSERT_TRUE(ZRP_CellCfg::parse(text, out));
        EXPECT_NE(ZRP_CellCfg::make(out), text);
    }
    const QString plain = "(M7);(IOB1;192.168.10.20);(CAM1;192.168.10.31);(CAM2;192.168.10.32)";
    ZRP_Procotol_Struct out;
    ASSERT_TRUE(ZRP_Interaction_Manager::ParseStr2CamCfg(plain, out));
    EXPECT_EQ(ZRP_CellCfg::make(out), plain);
}

// ---- Camera configuration file ----

TEST(ZrpCameraFile, LoadWithoutAFileKeepsTheRecord)
{
    ScratchDir dir;
    ZRP_Procotol_Struct cfg;
    ZRP_CellCfg::load(dir.file("camcfg.json"), cfg);
    // The text form is made from the record even when there is no file to read.
    EXPECT_EQ(cfg.camcfg_str, "();();();()");
    EXPECT_TRUE(cfg.subcameras.isEmpty());
}

TEST(ZrpCameraFile, LoadNumbersTheSubCamerasAndReadsMissingTextsAsEmpty)
{
    ScratchDir dir;
    QJsonObject a;
    a.insert("ps_sub_camera_uuid", "CAM2");
    a.insert("ps_sub_camera_address", "10.0.0.2");
    QJsonObject b;
    b.insert("ps_sub_camera_uuid", "CAM3");
    QJsonObject file;
    file.insert("ps_machineid", "M7");
    file.insert("ps_io_uuid", "IOB1");
    file.insert("ps_io_address", 42); // not a string
    file.insert("ps_main_camera_uuid", "CAM1");
    file.insert("ps_sub_camera", QJsonArray{a, b});
    ASSERT_TRUE(writeFile(dir.file("camcfg.json"), QJsonDocument(file).toJson()));

    ZRP_Procotol_Struct cfg;
    cfg.io.address = "old";
    ZRP_CellCfg::load(dir.file("camcfg.json"), cfg);
    EXPECT_EQ(cfg.machine_id, "M7");
    EXPECT_EQ(cfg.io.uuid, "IOB1");
    EXPECT_EQ(cfg.io.address, "");
    EXPECT_EQ(cfg.main_camera.uuid, "CAM1");
    EXPECT_EQ(cfg.main_camera.address, "");
    ASSERT_EQ(cfg.subcameras.size(), 2);
    EXPECT_EQ(cfg.subcameras[0].index, 1);
    EXPECT_EQ(cfg.subcameras[1].index, 2);
    EXPECT_EQ(cfg.subcameras[1].uuid, "CAM3");
    EXPECT_EQ(cfg.subcameras[1].address, "");
    // The text is rebuilt through the rules of make: the box, the main camera and CAM3 have no
    // address, so only CAM2 appears, although the record keeps them all.
    EXPECT_EQ(cfg.camcfg_str, "(M7);();();(CAM2;10.0.0.2)");
}

TEST(ZrpCameraFile, UnparsableFileEmptiesTheTexts)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("camcfg.json"), "{ not json"));
    ZRP_Procotol_Struct cfg = exampleCell();
    ZRP_CellCfg::load(dir.file("camcfg.json"), cfg);
    EXPECT_TRUE(cfg.machine_id.isEmpty());
    EXPECT_TRUE(cfg.io.uuid.isEmpty());
    EXPECT_TRUE(cfg.main_camera.address.isEmpty());
    // Loading into a filled record therefore piles up entries. The save test below reads into a
    // fresh record for that reason; its four entries would otherwise become eight.
    EXPECT_EQ(cfg.subcameras.size(), 3) << "the list is appended to, not cleared";
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(ZrpCameraFile, SaveThenLoadGivesEveryFieldBackAndReplacesTheFileInOnePiece)
{
    ScratchDir dir;
    const QString path = dir.file("camcfg.json");
    ZRP_Procotol_Struct cfg = exampleCell();
    cfg.subcameras.append(cell("", "")); // every entry is written
    ASSERT_TRUE(ZRP_CellCfg::save(path, cfg));
    const ino_t first = inodeOf(path);
    // The old file is opened before the second save and read only after it. On POSIX systems an
    // open file outlives a rename over its name, and while it is open its inode number cannot be
    // given to the new file.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    cfg.machine_id = "M8";
    ASSERT_TRUE(ZRP_CellCfg::save(path, cfg));
    EXPECT_NE(inodeOf(path), first) << "a new file renamed over the old one";
    EXPECT_TRUE(QJsonDocument::fromJson(reader.readAll()).object().value("ps_machineid") == "M7")
        << "a reader of the old file sees it whole";

    ZRP_Procotol_Struct back;
    ZRP_CellCfg::load(path, back);
    EXPECT_EQ(back.machine_id, "M8");
    EXPECT_EQ(pairText(back.io), "IOB1/192.168.10.20");
    EXPECT_EQ(pairText(back.main_camera), "CAM1/192.168.10.31");
    // All four entries return, including the one on the main camera's address and the empty one,
    // which the text form would drop.
    ASSERT_EQ(back.subcameras.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.subcameras[i].uuid, cfg.subcameras[i].uuid);
        EXPECT_EQ(back.subcameras[i].address, cfg.subcameras[i].address);
        EXPECT_EQ(back.subcameras[i].index, i + 1);
    }
    const QJsonObject stored = QJsonDocument::fromJson(readFile(path)).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of writing.
    EXPECT_EQ(stored.keys(), (QStringList{"ps_io_address", "ps_io_uuid", "ps_machineid", "ps_main_camera_address",
                                          "ps_main_camera_uuid", "ps_sub_camera"}));
    EXPECT_TRUE(readFile(path).contains("\n    \"ps_machineid\"")) << "indented";
}

TEST(ZrpCameraFile, SaveThatCannotWriteSaysSo)
{
    ScratchDir dir;
    // A directory in the file's place blocks the save for any user, which permission bits would
    // not do for root.
    ASSERT_TRUE(QDir().mkdir(dir.file("camcfg.json")));
    EXPECT_FALSE(ZRP_CellCfg::save(dir.file("camcfg.json"), exampleCell()));
    // Missing parent folders are not created by save.
    EXPECT_FALSE(ZRP_CellCfg::save(dir.file("no/such/folder/camcfg.json"), exampleCell()));
}

} // namespace
