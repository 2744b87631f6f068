/*
 * Builds a camera's detection-point tabs, all points first, and refreshes only the page in front.
 */
#include "cycle/camereatabwidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/camerastatisticswidget.h"

QString CamereaTabWidget::detectTitle(int detect, int machineType, int language)
{
    if (detect < 0 || detect >= 8)
        return gaLanStr[584][language];
    const int base = machineType == 0 ? 263 : (machineType == 1 || machineType == 2) ? 372 : 477;
    return gaLanStr[base + detect][language];
}

CamereaTabWidget::CamereaTabWidget(int camera, QWidget* parent) : QTabWidget(parent)
{
    const int type = gpWPara ? gpWPara->machineType : 0;
    // (i + 8) % 9 maps tab 0 to 8, tab 1 to 0 and tab 8 to 7; the limit of 8 keeps i inside
    // detectWidgets.
    for (int i = 0; i <= gDNum && i <= 8; ++i) {
        detectWidgets[i] = new CameraStatisticsWidget(camera, (i + 8) % 9, this);
        addTab(detectWidgets[i], detectTitle((i + 8) % 9, type, gLan));
    }
}

void CamereaTabWidget::updateData()
{
    // This is -1 without tabs; hidden pages refresh when shown.
    const int i = currentIndex();
    if (i >= 0 && i <= 8 && detectWidgets[i])
        detectWidgets[i]->updateData();
}
