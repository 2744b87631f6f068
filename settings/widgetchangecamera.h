#ifndef WIDGETCHANGECAMERA_H
#define WIDGETCHANGECAMERA_H

#include "widgets/textfit.h"

#include <QFont>
#include <QVector>
#include <QWidget>

class ColorButton;
class ComboBox;
class SettingsHost;

// Camera renumbering: for every screen position a choice of the camera number shown there.
// Confirm checks that no number is chosen twice, stores the new serial-number order in SN.db at
// once and goes on to the power-off question of the settings window; the order takes effect at
// the next start. Built hidden by the main window for the numCamera of this start.
class WidgetChangeCamera : public QWidget, public PaintedTexts
{
    Q_OBJECT
public:
    // The texts it paints, as painted.
    QVector<TextFit::Painted> paintedTexts() const override;
    WidgetChangeCamera(SettingsHost* host, QWidget* parent);

    // Position k: the 0-based camera number chosen for it; starts as 0, 1, 2, ...
    QVector<int> chosenOrder;
    ComboBox* positionCombos[8] = {};
    ColorButton* confirmButton = nullptr;

    // The first pair of positions with the same number as the number shown (1-based), or 0.
    static int repeatedNumber(const QVector<int>& order);

public slots:
    void SetCameraNO(int position, int number);
    void SetCameraNO0(int number);
    void SetCameraNO1(int number);
    void SetCameraNO2(int number);
    void SetCameraNO3(int number);
    void SetCameraNO4(int number);
    void SetCameraNO5(int number);
    void SetCameraNO6(int number);
    void SetCameraNO7(int number);
    void SlotOK();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsHost* window;
    QFont font;
};

#endif // WIDGETCHANGECAMERA_H
