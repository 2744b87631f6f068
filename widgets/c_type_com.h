#ifndef C_TYPE_COM_H
#define C_TYPE_COM_H

#include <QString>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

// Style-sheet toolbox: flat coloured looks for buttons, line edits, progress bars and
// sliders, from explicit colours or one of four presets.
class C_Type_COM : public QWidget
{
    Q_OBJECT
public:
    enum C_Color { Dark = 0, Green = 1, Blue = 2, Red = 3 };

    explicit C_Type_COM(QWidget* parent = nullptr);

    void setBtnQss(QPushButton* button, QString normalBackground, QString normalText, QString hoverBackground,
                   QString hoverText, QString pressedBackground, QString pressedText);
    void setBtnQss(QPushButton* button, C_Color color);
    void setTxtQss(QLineEdit* edit, QString normalBorder, QString focusBorder);
    void setTxtQss(QLineEdit* edit, C_Color color);
    void setBarQss(QProgressBar* bar, QString background, QString chunk);
    void setBarQss(QProgressBar* bar, C_Color color);
    void setSliderQss(QSlider* slider, QString groove, QString subPage, QString handle);
    void setSliderQss(QSlider* slider, C_Color color);

    static QString getSlider();

public slots:
    void initForm();
};

#endif // C_TYPE_COM_H
