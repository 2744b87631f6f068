#ifndef CAMERASTATISTICSWIDGET_H
#define CAMERASTATISTICSWIDGET_H

#include <QWidget>

class Histogram;
class QLabel;

// One page of the statistics viewer: the OK and NG sums of the morning shift (hours 0..11), of
// the night shift (12..23) and of the whole day with the NG rate, and the two hourly bar charts,
// for a camera and a detection point (8 = all) of the record the statistics model shows.
class CameraStatisticsWidget : public QWidget
{
    Q_OBJECT
public:
    CameraStatisticsWidget(int camera, int detect, QWidget* parent);

    // Reads every value and both charts again from the model.
    void updateData();

    // The NG rate as shown: ng of total in percent, at most 4 significant digits; "0%" when
    // nothing was counted.
    static QString rateText(int ng, int total);

    Histogram* morningChart = nullptr;
    Histogram* nightChart = nullptr;
    QLabel* morningOkLabel = nullptr;
    QLabel* morningNgLabel = nullptr;
    QLabel* nightOkLabel = nullptr;
    QLabel* nightNgLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QLabel* totalNgLabel = nullptr;
    QLabel* ngRateLabel = nullptr;
    int detect = 8;
    int camera = 8;

protected:
    void showEvent(QShowEvent* event) override;
};

#endif // CAMERASTATISTICSWIDGET_H
