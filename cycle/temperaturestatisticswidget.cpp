/*
 * Shows eight temperature channels in a two-column grid and carries their limits between the boxes
 * and gpWPara. Limits are read from gpWPara on each show and written back and saved on each hide,
 * so an edit takes effect there only once the page is hidden. Readings enter through updateTemp,
 * which also refreshes the two extremes.
 */
#include "cycle/temperaturestatisticswidget.h"

#include "app/wizardpara.h"
#include "widgets/edittempbox.h"

#include <QGridLayout>

TemperatureStatisticsWidget::TemperatureStatisticsWidget(QWidget* parent) : QWidget(parent)
{
    QFont font("wqy-microhei");
    font.setPixelSize(32);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 8; ++i) {
        channels[i] = new EditTempBox(0, 1000, 0, 0, this, QString::fromUtf8("温度%1").arg(i + 1),
                                      QString::fromUtf8("℃"), 2, 10);
        channels[i]->setFixedSize(360, 50);
        channels[i]->setFont(font);
        // Channels run down the columns, four in each: i = 5 lands in row 2, column 1. Rows 0 and
        // 5 stay empty and share the stretch, which centres the boxes vertically.
        grid->addWidget(channels[i], i % 4 + 1, i / 4, Qt::AlignCenter);
    }
    grid->setRowStretch(0, 1);
    grid->setRowStretch(5, 1);
    grid->setContentsMargins(10, 10, 10, 10);
}

void TemperatureStatisticsWidget::updateTemp(float* values)
{
    // The boxes take whole tenths, and the cast cuts toward zero: 23.47 is shown from 234.
    for (int i = 0; i < 8; ++i)
        channels[i]->setValue(int(10 * values[i]));
    clacTemp(values);
}

void TemperatureStatisticsWidget::clacTemp(float* values)
{
    minTemp = 999999.0f;
    maxTemp = 0.0f;
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) {
        minTemp = qMin(minTemp, values[i]);
        maxTemp = qMax(maxTemp, values[i]);
    }
}

bool TemperatureStatisticsWidget::judgeTemperature() const
{
    for (const EditTempBox* channel : channels)
        if (!channel->judgeValue())
            return true;
    return false;
}

void TemperatureStatisticsWidget::showEvent(QShowEvent* event)
{
    if (gpWPara) {
        for (int i = 0; i < 8; ++i) {
            channels[i]->setMinValue(gpWPara->tempLow[i]);
            channels[i]->setMaxValue(gpWPara->tempHigh[i]);
        }
    }
    QWidget::showEvent(event);
}

void TemperatureStatisticsWidget::hideEvent(QHideEvent* event)
{
    if (gpWPara) {
        for (int i = 0; i < 8; ++i) {
            gpWPara->tempLow[i] = channels[i]->getMinValue();
            gpWPara->tempHigh[i] = channels[i]->getMaxValue();
        }
        // A failed save is only logged; the new limits stay in gpWPara for this run.
        if (!gpWPara->SaveDatatoFile())
            qWarning("temperature limits cannot be saved");
    }
    QWidget::hideEvent(event);
}
