// Texts fitted into their room: a caption shrinks before it breaks, and breaks only where a
// reader of its language breaks it; Japanese captions of the I/O page and the template legend in
// the rooms the screen gives them.

#include "testmain.h"
#include "touchenv.h"
#include "widgets/checkbox.h"
#include "widgets/editbox.h"
#include "widgets/textfit.h"
#include "widgets/toolkitfont.h"

#include <QLabel>

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

class TextFitTest : public TouchEnv
{
protected:
    void TearDown() override
    {
        gLan = 1;
        TouchEnv::TearDown();
    }
};

const QChar kWordMark(0x200B); // the text table's mark between the words of a compound

// Where a line may end, in Japanese, Chinese and English.
TEST(LineBreaks, WhereAReaderBreaks)
{
    const struct {
        QString text;
        int at;
        bool may;
    } cases[] = {
        {"入力タイムアウト", 2, true},         // kanji, then a katakana word
        {"入力タイムアウト", 4, false},        // inside the katakana word
        {"チャタリング除去時間", 6, true},     // a katakana word, then kanji
        {"チャタリング除去時間", 8, false},    // inside the kanji compound
        {"金型OK後、一定時間で", 6, true},     // after the comma
        {"金型OK後、一定時間で", 5, false},    // not before the comma
        {"金型OK後、一定時間で", 7, false},    // 一|定
        {"安全扉の開閉後にそのまま", 4, true}, // after a particle, before a word
        {"安全扉の開閉後にそのまま", 10, false}, // その|まま
        {"パルスを出力します", 7, false},      // 出力し|ます
        {"パルスを出力します", 3, false},      // パルス|を: the particle stays with its word
        {"スーパー", 1, false},                // never before the prolonged sound mark
        {"チャック", 2, false},                // never before a small kana
        {QString("エジェクタ") + kWordMark + "パルス", 6, true}, // the table's word mark
        {"フィルタサイズ :", 8, false},        // never before the colon
        {"产品检测", 2, true},                 // Chinese: between characters
        {"产品检测，不报警", 4, false},        // not before the comma
        {"Ejector pulse", 8, true},            // English: after the blank
        {"Ejector pulse", 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFit::mayBreak(c.text, c.at), c.may) << qPrintable(c.text) << " at " << c.at;
}

// The I/O page's Japanese captions in their rooms: the compact value boxes' caption (120 x 50 at
// 27 px) and the middle column's check boxes (460 x 58 at 28 px). Each breaks between its words,
// at the largest size at which it fits, and fits.
TEST_F(TextFitTest, JapaneseCaptionsOfTheIoPageBreakBetweenWords)
{
    gLan = 3;
    struct Caption {
        int text;
        const char* lines; // as the screen shows them
    };
    const Caption boxes[] = {
        {336, "入力\nタイムアウト"},
        {168, "エジェクタ\u200B\nパルス"},
        {524, "チャタリング\n除去時間"},
        {630, "エジェクタ\n信号無視"},
    };
    for (const auto& b : boxes) {
        auto* box = new EditBox(0, 100, page.get(), gaLanStr[b.text][3], gaLanStr[114][3], 2, 10);
        box->setSampleMode();
        QLabel* caption = box->captionLabel();
        TextFit::fitLabel(caption);
        EXPECT_EQ(caption->text().toStdString(), b.lines) << b.text;
        EXPECT_TRUE(TextFit::fits(caption->text(), caption->font(), caption->contentsRect().size())) << b.text;
        EXPECT_GE(caption->font().pixelSize(), TextFit::kReadablePx) << b.text;
    }
    const Caption checks[] = {
        {629, "製品NG時、安全扉の開閉後にそのまま\nスキップし、金型を再検出する"},
        {666, "金型NG時に出力し、\n一定時間後に解除します。"},
        {659, "金型検出NG時、型締めしてパルスを出力します。\nアラームを出さない場合もあります。"},
        {513, "製品OK後、一定時間で\nエジェクタ信号を切る"},
    };
    for (const auto& c : checks) {
        auto* check = new CheckBox(page.get(), gaLanStr[c.text][3]);
        TextFit::fitButtonText(check, gaLanStr[c.text][3], 460, 58);
        EXPECT_EQ(check->text().toStdString(), c.lines) << c.text;
        EXPECT_GE(check->font().pixelSize(), TextFit::kReadablePx) << c.text;
    }
}

// A caption that cannot be broken between words shrinks on its line: the template legend's
// "filter size" caption (150 x 38 at 30 px, the colon not to begin a line), in every language.
TEST_F(TextFitTest, CaptionThatCannotBreakShrinksOnItsLine)
{
    for (int language = 0; language < 4; ++language) {
        const QString caption = gaLanStr[22][language] + " :";
        const TextFit::Painted t =
            TextFit::fit(caption, QRect(10, 0, 150, 38), toolkitFont(30), Qt::AlignLeft | Qt::AlignVCenter);
        EXPECT_EQ(t.text.toStdString(), caption.toStdString()) << language;
        EXPECT_TRUE(TextFit::fits(t)) << language;
    }
    // Where no size fits it whole, it is broken inside its word as the last resort, and stays
    // in its room: the settings page's "confirm password" caption in its 71-pixel room.
    const TextFit::Painted t =
        TextFit::fit(gaLanStr[227][3], QRect(0, 0, 71, 50), toolkitFont(25), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_TRUE(TextFit::fits(t));
    EXPECT_EQ(t.font.pixelSize(), TextFit::kReadablePx);
}

} // namespace
