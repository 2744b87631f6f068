/*
 * Lets the operator renumber the cameras: one row per camera, up to eight, pairs a painted caption
 * with a combo of camera numbers. The combos' index signals write into chosenOrder through one
 * fixed slot per row, so Confirm reads that vector and not the widgets. SlotOK turns back an order
 * with a repeated number; otherwise it hides the page, hands the order to the camera manager and
 * only then tells the host to go on. Painting draws the captions that paintedTexts fits beside the
 * combos.
 */
#include "settings/widgetchangecamera.h"

#include "app/globals.h"
#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "settings/settingshost.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Combos are 50 high, so a gap of 10 stays between rows; the eighth ends at 10 + 60 * 7 + 50 =
// 480, just above Confirm at 490.
constexpr int kRowHeight = 60;

} // namespace

WidgetChangeCamera::WidgetChangeCamera(SettingsHost* host, QWidget* parent) : QWidget(parent), window(host)
{
    const bool japanese = gLan == 3;
    const int width = japanese ? 750 : 550;
    const int comboX = japanese ? 375 : 360;
    setGeometry(gShowW / 2 - width / 2, gShowH / 2 - 280, width, 560);
    font.setFamily(QStringLiteral("times"));
    font.setWeight(2);
    font.setPixelSize(32);
    setFont(font);

    // The signal carries only the new index, so the row it belongs to has to be fixed by the slot
    // it is connected to.
    const char* const setters[8] = {SLOT(SetCameraNO0(int)), SLOT(SetCameraNO1(int)), SLOT(SetCameraNO2(int)),
                                  SLOT(SetCameraNO3(int)), SLOT(SetCameraNO4(int)), SLOT(SetCameraNO5(int)),
                                  SLOT(SetCameraNO6(int)), SLOT(SetCameraNO7(int))};
    // setters and positionCombos both hold 8 entries; the bound keeps k inside them.
    const int cameras = qBound(0, numCamera, 8);
    for (int k = 0; k < cameras; ++k) {
        ComboBox* combo = new ComboBox(this);
        combo->setFont(font);
        combo->setItemHeight(50);
        for (int n = 0; n < cameras; ++n)
            combo->addItem(gaLanStr[394][gLan].arg(n + 1), n);
        combo->setGeometry(comboX, 10 + kRowHeight * k, 160, 50);
        // Set before the connect, so no slot runs during the build; the append records the same k.
        combo->setCurrentIndex(k);
        chosenOrder.append(k);
        connect(combo, SIGNAL(currentIndexChanged(int)), this, setters[k]);
        positionCombos[k] = combo;
    }
    confirmButton = new ColorButton(gaLanStr[121][gLan], this, 3);
    confirmButton->setGeometry(30, 490, width - 60, 50);
    connect(confirmButton, &ColorButton::clicked, this, &WidgetChangeCamera::SlotOK);
}

int WidgetChangeCamera::repeatedNumber(const QVector<int>& order)
{
    for (int i = 0; i < order.size(); ++i)
        for (int j = i + 1; j < order.size(); ++j)
            if (order.at(i) == order.at(j))
                return order.at(i) + 1;
    // 0 is free to mean no repeat, because camera numbers are returned plus one: the order 0, 2,
    // 1, 2 gives 3.
    return 0;
}

void WidgetChangeCamera::SetCameraNO(int position, int number)
{
    if (position >= 0 && position < chosenOrder.size())
        chosenOrder[position] = number;
}

void WidgetChangeCamera::SetCameraNO0(int number) { SetCameraNO(0, number); }
void WidgetChangeCamera::SetCameraNO1(int number) { SetCameraNO(1, number); }
void WidgetChangeCamera::SetCameraNO2(int number) { SetCameraNO(2, number); }
void WidgetChangeCamera::SetCameraNO3(int number) { SetCameraNO(3, number); }
void WidgetChangeCamera::SetCameraNO4(int number) { SetCameraNO(4, number); }
void WidgetChangeCamera::SetCameraNO5(int number) { SetCameraNO(5, number); }
void WidgetChangeCamera::SetCameraNO6(int number) { SetCameraNO(6, number); }
void WidgetChangeCamera::SetCameraNO7(int number) { SetCameraNO(7, number); }

void WidgetChangeCamera::SlotOK()
{
    if (const int repeated = repeatedNumber(chosenOrder)) {
        CameraServices::Warn(gaLanStr[361][gLan].arg(repeated));
        return;
    }
    hide();
    if (!CameraManager::_instance)
        CameraManager::_instance = new CameraManager;
    CameraManager::_instance->resortCameraSN(chosenOrder);
    if (window)
        window->settingsShutDown();
}

void WidgetChangeCamera::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (gpPixmapBG)
        painter.drawPixmap(rect(), *gpPixmapBG);
    painter.setPen(Qt::yellow);
    for (const TextFit::Painted& t : paintedTexts())
        TextFit::draw(painter, t);
}

QVector<TextFit::Painted> WidgetChangeCamera::paintedTexts() const
{
    QVector<TextFit::Painted> texts;
    for (int i = 1; i <= chosenOrder.size(); ++i) {
        // The caption ends where its row's combo begins.
        const ComboBox* combo = i <= 8 ? positionCombos[i - 1] : nullptr;
        // With the combo at x 360 the caption runs from 20 to 356, a width of 336.
        const int end = combo ? combo->x() - 4 : width();
        texts.append(TextFit::fit(gaLanStr[395][gLan].arg(i), QRect(20, 10 + kRowHeight * (i - 1), end - 20, 50), font,
                                  Qt::AlignLeft | Qt::AlignVCenter));
    }
    return texts;
}
