#ifndef CAMEREATABWIDGET_H
#define CAMEREATABWIDGET_H

#include <QTabWidget>

class CameraStatisticsWidget;

// The detection-point tabs of one camera tab of the statistics viewer: tab 0 all points, tab i
// (1 <= i <= gDNum) point i - 1, titled by the machine type.
class CamereaTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    CamereaTabWidget(int camera, QWidget* parent);

    // Refreshes the page of the current tab.
    void updateData();

    // Title of a detection point's tab (8 = all points) for a machine type, in a language.
    static QString detectTitle(int detect, int machineType, int language);

    CameraStatisticsWidget* detectWidgets[9] = {};
};

#endif // CAMEREATABWIDGET_H
