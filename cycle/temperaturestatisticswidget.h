#ifndef TEMPERATURESTATISTICSWIDGET_H
#define TEMPERATURESTATISTICSWIDGET_H

#include <QWidget>

class EditTempBox;

// Eight temperature channels with their lower and upper limits (kept in the system parameters,
// ints 271..278 and 287..294, in tenths of a degree). Part of the statistics module; the
// program does not show it.
class TemperatureStatisticsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TemperatureStatisticsWidget(QWidget* parent = nullptr);

    // values holds at least 12 temperatures: channel i shows values[i]; the extremes are taken
    // from values 0..3 and 8..11.
    void updateTemp(float* values);
    void clacTemp(float* values);
    // True when a channel is outside its limits.
    bool judgeTemperature() const;

    float minTemp = 0.0f;
    float maxTemp = 0.0f;
    EditTempBox* channels[8] = {};

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

#endif // TEMPERATURESTATISTICSWIDGET_H
