// Push buttons and the drop-down list of the touch screens.

#include "app/globals.h"
#include "screenpress.h"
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

TEST(ComboBox, ItemHeightKeepsTheStyleSheet)
{
    ComboBox box(nullptr);
    box.setStyleSheet("QComboBox{color:red;}");
    box.setItemHeight(50);
    EXPECT_EQ(box.styleSheet(), "QComboBox{color:red;}");
    box.setItemWidth(321);
    EXPECT_EQ(box.view()->minimumWidth(), 321);
    EXPECT_EQ(box.view()->maximumWidth(), 321);
}

// A list box on a page with a style sheet of its own (as the ROI editor's panel is), its rows
// and looks given after it was made: the list opens under the box, whatever item is current, with
// rows of the item height in the box's font and colours, and a finger picks an item where the
// screen shows it, at the same place each time the list opens.
TEST(ComboBox, ListOpensUnderTheBoxInItsLookAndKeepsItsPlace)
{
    QWidget page;
    page.setObjectName("page");
    page.setStyleSheet("QWidget#page{background-color:#1e232b;}");
    page.setGeometry(0, 0, 800, 1000);
    ComboBox box(&page);
    box.setGeometry(300, 150, 240, 81);
    QFont font = toolkitFont(33);
    box.setFont(font);
    box.setItemHeight(81);
    box.setStyleSheet("QComboBox{color:white;background-color:#322f2f;}"
                      "QComboBox QAbstractItemView{color:white;background-color:#322f2f;"
                      "selection-background-color:#ff9900;outline:0px;}");
    box.setItemWidth(240);
    box.addItems({"Camera 1", "Camera 2", "Camera 3", "All Camera"});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QAbstractItemView* list = box.view();

    QRect placeOfRow1;
    for (int current : {2, 0, 3}) {
        SCOPED_TRACE(current);
        box.setCurrentIndex(current);
        ASSERT_TRUE(pressOnScreen(&box));
        ASSERT_TRUE(list->isVisible());
        for (int row = 0; row < box.count(); ++row)
            EXPECT_EQ(list->visualRect(box.model()->index(row, 0)).height(), 81) << row;
        EXPECT_EQ(QFontInfo(list->font()).pixelSize(), 33);
        const QPoint boxBottom = box.mapToGlobal(QPoint(0, box.height()));
        EXPECT_NEAR(list->window()->geometry().top(), boxBottom.y(), 2);
        EXPECT_NEAR(list->window()->geometry().left(), boxBottom.x(), 2);
        // The list in the box's colours: its own background, the current row in orange (the
        // style shades it).
        const QImage shown = list->window()->grab().toImage();
        auto colourRight = [&](int row) {
            const QRect r = list->visualRect(box.model()->index(row, 0));
            return shown.pixelColor(list->viewport()->mapTo(list->window(), QPoint(r.right() - 10, r.center().y())));
        };
        const QColor shade = colourRight(current);
        EXPECT_TRUE(shade.red() > 230 && shade.green() > 130 && shade.green() < 180 && shade.blue() < 60)
            << qPrintable(shade.name());
        EXPECT_EQ(colourRight(current == 1 ? 2 : 1), QColor("#322f2f"));
        const QRect row1 = list->visualRect(box.model()->index(1, 0));
        // The second row, where the screen shows it, at the same place every time.
        const QRect onScreen(list->viewport()->mapToGlobal(row1.topLeft()), row1.size());
        if (current == 2)
            placeOfRow1 = onScreen;
        EXPECT_EQ(onScreen, placeOfRow1);
        ASSERT_TRUE(pressOnScreen(list->viewport(), row1.center()));
        EXPECT_EQ(box.currentIndex(), 1);
        EXPECT_FALSE(list->isVisible());
    }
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
