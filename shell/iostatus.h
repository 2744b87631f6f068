#ifndef IOSTATUS_H
#define IOSTATUS_H

#include "widgets/textfit.h"

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class RaVuZurovi;

// The I/O status panel: the strip along the bottom of the main screen (full width, 180 px high)
// with one lamp per input 0..3 and output 0..3 (and the extra NG outputs 4..7 when they are in
// use) standing on the user's signal names, then the parameter group, the login state, the date and
// time and the duration of the last moulding cycle. It holds nothing of its own and reads
// everything at each repaint; a press on it logs the operator out.
class IOStatusWidget : public QWidget, public PaintedTexts
{
public:
    explicit IOStatusWidget(RaVuZurovi* parent);

    static constexpr int kHeight = 180;

    // What one repaint shows.
    struct State
    {
        int height = kHeight;
        int inputs[4] = {};   // ControlPort::IOState(0, i)
        int outputs[8] = {};  // ControlPort::IOState(1, i)
        QString names[8];     // gaName: inputs 0..3, outputs 0..3
        bool ngOutputs = false;  // WizardPara int 121: outputs 4..7 shown
        int group = -1;          // WizardPara int 319
        QStringList groups;      // the parameter groups, in list order
        bool password = false;   // WizardPara int 98
        int loginLevel = 0;
        int cycleTime = 0;       // tenths of a second
        int language = 0;
        QDateTime now;
    };

    // One thing to draw: a lamp picture (state 0 or 1) scaled into rect, or a text in a font of
    // pixelSize, centred in rect when rect is valid, else with its baseline starting at at.
    struct Item
    {
        enum Kind { Lamp, Text } kind = Text;
        QRect rect;
        QPoint at;
        int state = 0;
        QString text;
        int pixelSize = 0;
        QColor colour;
    };

    // The panel's drawing, in widget coordinates.
    static QVector<Item> Layout(const State& state);
    // The state as a repaint reads it now.
    static State Current();
    // The texts of a drawing as painted on a panel width wide: a text given by its baseline
    // start has the room up to the next such text (the panel's end for the last).
    static QVector<TextFit::Painted> Texts(const QVector<Item>& items, int width);
    QVector<TextFit::Painted> paintedTexts() const override;
    QVector<QRect> paintedPictures() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The state as a repaint reads it now, at the panel's height.
    State shown() const;
};

#endif // IOSTATUS_H
