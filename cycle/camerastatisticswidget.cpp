/*
 * Builds one page of production statistics and fills it from the global statistics model. The
 * constructor lays out three columns of captions and sums beside two hourly charts, then calls
 * updateData, which queries the model for the page's camera and detection point. Showing the page
 * runs the same refresh, so a page that was hidden while counts changed catches up when it
 * appears. Without a model the sums read 0 and the charts get zeros.
 */
#include "cycle/camerastatisticswidget.h"

#include "app/globals.h"
#include "cycle/histogram.h"
#include "cycle/resstatisticsparam.h"
#include "widgets/textfit.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

int countOf(ShiftType shift, bool ok, int camera, int detect)
{
    return gpResStatisticsParam ? gpResStatisticsParam->getCount(shift, ok, camera, detect) : 0;
}

// Without a model the list still holds one zero per hour, 24 for the whole day and 12 otherwise,
// so a shift's list matches the twelve hours its chart is built with.
QList<int> hoursOf(ShiftType shift, bool ok, int camera, int detect)
{
    if (gpResStatisticsParam)
        return gpResStatisticsParam->getRes(shift, ok, camera, detect);
    return QVector<int>(shift == WholeDay ? 24 : 12, 0).toList();
}

QList<int> range(int from, int to)
{
    QList<int> values;
    for (int v = from; v <= to; ++v)
        values << v;
    return values;
}

// The label belongs to parent, which deletes it; a null style leaves the style sheet unset.
QLabel* label(const QString& text, QWidget* parent, const QFont& font, const QSize& size, const char* style = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setFixedSize(size);
    if (style)
        l->setStyleSheet(style);
    return l;
}

} // namespace

CameraStatisticsWidget::CameraStatisticsWidget(int camera, int detect, QWidget* parent)
    : QWidget(parent), detect(detect), camera(camera)
{
    // 10 pt would be some 13 px on the panel, too small to read: the smallest readable size.
    QFont font("wqy-microhei");
    font.setPixelSize(TextFit::kReadablePx);
    const QSize heading(150, 50);
    const QSize cell(120, 40);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // A shift's box: heading, OK caption and sum, NG caption and sum.
    auto shiftBox = [&](int headingText, QLabel** okLabel, QLabel** ngLabel) {
        // The box has no parent yet; the grid takes it over in addLayout below. The two value
        // labels start empty and go out through the pointers, so updateData can fill them later.
        auto* box = new QVBoxLayout;
        box->setSpacing(5);
        box->addWidget(label(gaLanStr[headingText][gLan], this, font, heading));
        QLabel* caption = label(gaLanStr[542][gLan], this, font, cell);
        caption->setAlignment(right);
        box->addWidget(caption);
        *okLabel = label(QString(), this, font, cell, "color:green;");
        (*okLabel)->setAlignment(right);
        box->addWidget(*okLabel);
        caption = label(gaLanStr[543][gLan], this, font, cell);
        caption->setAlignment(right);
        box->addWidget(caption);
        *ngLabel = label(QString(), this, font, cell, "color:red;");
        (*ngLabel)->setAlignment(right);
        box->addWidget(*ngLabel);
        return box;
    };

    QVBoxLayout* morningBox = shiftBox(545, &morningOkLabel, &morningNgLabel);
    morningChart = new Histogram(this, range(0, 11), hoursOf(MorningShift, true, camera, detect),
                                 hoursOf(MorningShift, false, camera, detect));
    morningChart->setFixedHeight(420);
    QVBoxLayout* nightBox = shiftBox(546, &nightOkLabel, &nightNgLabel);
    nightChart = new Histogram(this, range(12, 23), hoursOf(NightShift, true, camera, detect),
                               hoursOf(NightShift, false, camera, detect));
    nightChart->setFixedHeight(420);

    auto* totalBox = new QVBoxLayout;
    totalBox->setSpacing(5);
    totalBox->addWidget(label(gaLanStr[587][gLan], this, font, heading));
    // The table holds the addresses of the label fields, so the loop below sets the members
    // themselves.
    const struct {
        int caption;
        QLabel** value;
        const char* style;
    } totals[] = {{547, &totalLabel, "color:green;"}, {543, &totalNgLabel, "color:red;"}, {588, &ngRateLabel, "color:red;"}};
    for (const auto& t : totals) {
        QLabel* caption = label(gaLanStr[t.caption][gLan], this, font, cell);
        caption->setAlignment(right);
        totalBox->addWidget(caption);
        *t.value = label(QString(), this, font, cell, t.style);
        (*t.value)->setAlignment(right);
        totalBox->addWidget(*t.value);
    }

    auto* grid = new QGridLayout(this);
    grid->addLayout(morningBox, 0, 0, 4, 1, Qt::AlignTop);
    grid->addLayout(nightBox, 4, 0, 4, 1, Qt::AlignTop);
    grid->addLayout(totalBox, 8, 0, 4, 1, Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);
    // Each chart spans seven rows against four for a box: the morning chart takes rows 0 to 6, the
    // night chart 7 to 13, and the empty row 14 stretches to absorb spare height.
    grid->addWidget(morningChart, 0, 2, 7, 8, Qt::AlignTop);
    grid->addWidget(nightChart, 7, 2, 7, 8, Qt::AlignTop);
    grid->setRowStretch(14, 1);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(30, 10, 30, 10);

    // Must come last: updateData uses the labels and both charts without a null check.
    updateData();
}

QString CameraStatisticsWidget::rateText(int ng, int total)
{
    // Nothing counted is no NG at all, not "nan%".
    if (total == 0)
        return "0%";
    // The product is widened to 64 bits because ng * 100 overflows an int above about 21 million.
    // The g format drops trailing zeros: 1 of 3 gives 33.33%, 1 of 8 gives 12.5%.
    return QString::number(double(qint64(ng) * 100) / double(total), 'g', 4) + "%";
}

void CameraStatisticsWidget::updateData()
{
    morningOkLabel->setText(QString::number(countOf(MorningShift, true, camera, detect)));
    morningNgLabel->setText(QString::number(countOf(MorningShift, false, camera, detect)));
    nightOkLabel->setText(QString::number(countOf(NightShift, true, camera, detect)));
    nightNgLabel->setText(QString::number(countOf(NightShift, false, camera, detect)));
    // The total is derived from the two whole-day counts: 95 OK and 5 NG show as 100, 5 and 5%.
    const int ok = countOf(WholeDay, true, camera, detect);
    const int ng = countOf(WholeDay, false, camera, detect);
    totalLabel->setText(QString::number(ok + ng));
    totalNgLabel->setText(QString::number(ng));
    ngRateLabel->setText(rateText(ng, ok + ng));
    morningChart->modifyDataAxisY(hoursOf(MorningShift, true, camera, detect), hoursOf(MorningShift, false, camera, detect));
    nightChart->modifyDataAxisY(hoursOf(NightShift, true, camera, detect), hoursOf(NightShift, false, camera, detect));
    update();
}

void CameraStatisticsWidget::showEvent(QShowEvent* event)
{
    updateData();
    QWidget::showEvent(event);
}
