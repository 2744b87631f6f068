// The toolkit's pictures that the application directory carries in ./images, each shown by the
// widget that names it: the check of the settings check boxes, the dialogs' check-box
// indicators, the date and time editors' arrows, the wait picture and the text panel's close
// button. The widgets are painted offscreen in a folder laid out as the installation does.

#include "app/appdefaults.h"
#include "testmain.h"
#include "testsupport.h"
#include "widgets/ccomp_dialogframe.h"
#include "widgets/ccomp_diawait.h"
#include "widgets/checkbox.h"
#include "widgets/editdatetime.h"
#include "widgets/textshowwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QPixmapCache>
#include <QPushButton>
#include <QStringList>
#include <QTimeEdit>
#include <QVector>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

// Pixels of area (the whole picture when empty) within 40 of colour in every channel.
int countColour(const QImage& picture, const QColor& colour, QRect area = QRect())
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) <= 40 &&
                std::abs(c.green() - colour.green()) <= 40 && std::abs(c.blue() - colour.blue()) <= 40)
                ++n;
        }
    }
    return n;
}

QImage shown(QWidget& w)
{
    w.show();
    QApplication::processEvents();
    return w.grab().toImage();
}

const QColor kCheckGreen("#27AE60");
const QColor kCyan("#00BCD4");
const QColor kBoxGrey("#424242");
const QColor kRed("#E74C3C");

class SkinPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QPixmapCache::clear();
        QString error;
        ASSERT_TRUE(writeSkinPictures(dir.file("images"), &error)) << qPrintable(error);
    }
    ScratchDir dir; // the working directory, as the program runs in its application directory
};

TEST_F(SkinPictures, AreWrittenWithTheOtherSkins)
{
    for (const char* name : {"check.png", "CheckBox1.png", "CheckBox2.png", "left.png", "right.png", "wait.png",
                             "error.png"}) {
        const QImage picture(dir.file(QString("images/") + name));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_TRUE(picture.hasAlphaChannel()) << name << " is drawn on a transparent ground";
    }
}

// The three zoom buttons of the main screen (enlarge, back to the unzoomed picture, reduce) each
// have a picture of their own.
TEST_F(SkinPictures, EveryZoomButtonHasItsOwnPicture)
{
    const QStringList names = {"EnlargeScale.png", "Origin.png", "ReductionScale.png"};
    QVector<QImage> pictures;
    for (const QString& name : names) {
        pictures << QImage(dir.file("images/" + name)).convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(pictures.last().isNull()) << qPrintable(name);
    }
    for (int a = 0; a < pictures.size(); ++a)
        for (int b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << qPrintable(names[a]) << " and " << qPrintable(names[b]);
}

TEST_F(SkinPictures, CheckedSettingsBoxShowsTheCheck)
{
    CheckBox box(nullptr, "x");
    EXPECT_EQ(countColour(shown(box), kCheckGreen), 0);
    box.setValue(1);
    EXPECT_GT(countColour(shown(box), kCheckGreen), 40) << "the check on the white square";
}

TEST_F(SkinPictures, DialogCheckBoxShowsBothIndicators)
{
    QDialog dialog;
    CComp_DialogFrame::setDefaultWgt(&dialog, QString());
    auto* box = new QCheckBox("x", &dialog);
    box->setGeometry(0, 0, 200, 40);
    dialog.resize(200, 40);
    const QImage unchecked = shown(dialog);
    EXPECT_GT(countColour(unchecked, kBoxGrey), 200) << "the empty box";
    EXPECT_EQ(countColour(unchecked, kCyan), 0);
    box->setChecked(true);
    const QImage checked = shown(dialog);
    EXPECT_GT(countColour(checked, kCyan), 200) << "the filled box";
}

TEST_F(SkinPictures, DateAndTimeEditorsShowTheirArrows)
{
    EditDateTime editor("time", nullptr);
    editor.show();
    QApplication::processEvents();
    for (QWidget* field : {static_cast<QWidget*>(editor.dateEditor()), static_cast<QWidget*>(editor.timeEditor())}) {
        const QImage picture = field->grab().toImage();
        const int third = picture.width() / 3;
        EXPECT_GT(countColour(picture, kCyan, QRect(0, 0, third, picture.height())), 100) << "step-down arrow";
        EXPECT_GT(countColour(picture, kCyan, QRect(2 * third, 0, third, picture.height())), 100) << "step-up arrow";
    }
}

TEST_F(SkinPictures, WaitDialogShowsTheWaitPicture)
{
    CComp_DiaWait wait([] {}, nullptr);
    EXPECT_GT(countColour(shown(wait), kCyan), 50);
}

TEST_F(SkinPictures, TextPanelShowsItsCloseButton)
{
    TextShowWidget panel(nullptr);
    const QImage picture = shown(panel);
    EXPECT_GT(countColour(picture, kRed, QRect(500, 0, 60, 60)), 300) << "the red close button";
}

} // namespace
