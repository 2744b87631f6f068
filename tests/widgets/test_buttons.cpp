// Push buttons and the drop-down list of the touch screens.

#include "app/globals.h"
#include "testmain.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/toolkitfont.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QIcon>
#include <QPixmap>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

const char* const kButtonQss =
    "QPushButton{outline:0px;border:none;font-size:%1px;color:white;background-color:#322f2f;border-radius: 8px;}"
    "QPushButton:checked{color:#ffffff;background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ed9d11, stop:1 "
    "#ff9900);}QPushButton:pressed{color:#ffffff;background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
    "#ed9d11, stop:1 #ff9900);}QPushButton:disabled {  background-color: gray;   color: white; }";

struct LanguageGuard {
    ~LanguageGuard() { gLan = 0; }
};

} // namespace

TEST(ColorButton, FontSizeBySizeModeAndLanguage)
{
    LanguageGuard guard;
    struct Case {
        int mode;
        int sizes[4];
    };
    const Case cases[] = {{3, {27, 22, 22, 22}}, {4, {33, 30, 30, 30}}, {0, {25, 25, 25, 25}},
                          {1, {25, 25, 25, 25}}, {2, {25, 25, 25, 25}}, {5, {25, 25, 25, 25}}};
    for (const Case& c : cases) {
        for (int lan = 0; lan < 4; ++lan) {
            gLan = lan;
            ColorButton b("OK", nullptr, c.mode);
            EXPECT_EQ(b.styleSheet(), QString::fromLatin1(kButtonQss).arg(c.sizes[lan]))
                << "mode " << c.mode << " language " << lan;
        }
    }
}

TEST(ColorButton, SizeIsFixedAtConstructionAndFaceIsStyled)
{
    LanguageGuard guard;
    gLan = 0;
    ColorButton b("确认", nullptr, 4);
    gLan = 1;
    EXPECT_TRUE(b.styleSheet().contains("font-size:33px;"));
    EXPECT_EQ(b.styleSheet().size(), 411);
    EXPECT_TRUE(b.testAttribute(Qt::WA_StyledBackground));
    EXPECT_FALSE(b.autoRepeat());
}

TEST(ColorButton, SetRepeatRepeatsAfter300ThenEvery50)
{
    ColorButton b("+", nullptr, 3);
    b.SetRepeat();
    EXPECT_TRUE(b.autoRepeat());
    EXPECT_EQ(b.autoRepeatDelay(), 300);
    EXPECT_EQ(b.autoRepeatInterval(), 50);
}

// A button with an icon shows it: alone in the middle of the face, or beside its caption, which
// is not painted over it.
TEST(ColorButton, ShowsItsIconAloneOrBesideItsCaption)
{
    QPixmap red(70, 70);
    red.fill(Qt::red);
    const struct {
        const char* caption;
        QSize size;
        QSize iconSize;
    } cases[] = {{"", {70, 70}, {70, 70}}, {"Zoom", {220, 100}, {40, 40}}};
    for (const auto& c : cases) {
        ColorButton b(c.caption, nullptr, 3);
        b.resize(c.size);
        b.setIcon(QIcon(red));
        b.setIconSize(c.iconSize);
        const QImage face = b.grab().toImage();
        QRect redArea;
        int reds = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixel(x, y) == qRgb(255, 0, 0)) {
                    ++reds;
                    redArea |= QRect(x, y, 1, 1);
                }
        EXPECT_GE(reds, c.iconSize.width() * c.iconSize.height() / 2) << c.caption;
        // The caption's white glyphs beside the icon, none on it.
        int captionPixels = 0;
        int onIcon = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (qGray(face.pixel(x, y)) > 200) {
                    ++captionPixels;
                    onIcon += redArea.contains(x, y);
                }
        EXPECT_EQ(captionPixels > 0, *c.caption != 0) << c.caption;
        EXPECT_EQ(onIcon, 0) << c.caption;
    }
}

TEST(ComboBox, PressSignalsAndStillOpensThePopup)
{
    QWidget window;
    window.resize(400, 300);
    ComboBox box(&window);
    box.setGeometry(10, 10, 200, 50);
    box.addItems({" 4 ", " 9 ", " 25 "});
    window.show();
    EXPECT_EQ(box.focusPolicy(), Qt::NoFocus);

    QSignalSpy clicked(&box, &ComboBox::clicked);
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(100, 25));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(box.view()->isVisible());
    box.hidePopup();
}

TEST(ComboBox, ItemHeightReplacesTheStyleSheet)
{
    ComboBox box(nullptr);
    box.setStyleSheet("QComboBox{color:red;}");
    box.setItemHeight(50);
    EXPECT_EQ(box.styleSheet(), "QComboBox QAbstractItemView::item{height:50px;}QComboBox::tab-bar{border-width:0px;}");
    box.setItemWidth(321);
    EXPECT_EQ(box.view()->minimumWidth(), 321);
    EXPECT_EQ(box.view()->maximumWidth(), 321);
}

TEST(ToolkitFont, ShortFamilyNameResolvesToTheInstalledFont)
{
    const QFont font = toolkitFont(27);
    EXPECT_EQ(font.pixelSize(), 27);
    EXPECT_EQ(QFontInfo(font).family(), "WenQuanYi Micro Hei");
    installToolkitFont();
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "WenQuanYi Micro Hei");
    ColorButton b("OK", nullptr, 3);
    EXPECT_EQ(QFontInfo(b.font()).family(), "WenQuanYi Micro Hei");
}
