/*
 * Builds Qt style sheets and sets them on the widgets passed in. For buttons, line edits and
 * sliders one overload fills colour strings into the sheet, while the other takes a preset, looks
 * its colours up in a table and calls the first. Each call replaces the widget's own earlier
 * sheet, so rules from two calls do not add up. getSlider only returns its text, and the caller
 * applies it.
 */
#include "widgets/c_type_com.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace {

// Guards the preset tables, which have four entries each. With a value outside 0..3 the preset
// overloads return early and the widget keeps its present style.
bool isPreset(int color)
{
    return color >= 0 && color <= 3;
}

} // namespace

C_Type_COM::C_Type_COM(QWidget* parent) : QWidget(parent) {}

void C_Type_COM::initForm() {}

void C_Type_COM::setBtnQss(QPushButton* button, QString normalBackground, QString normalText,
                           QString hoverBackground, QString hoverText, QString pressedBackground,
                           QString pressedText)
{
    // Without focus, a tap on the button leaves the keyboard focus where it was, for example in a
    // line edit.
    button->setFocusPolicy(Qt::NoFocus);
    QString qss;
    // The sheet takes the text colour as %1 and the background as %2, the reverse of the parameter
    // order.
    qss += QString("QPushButton{border-style:none;padding:3px;border-radius:5px;color:%1;background:%2;}")
               .arg(normalText, normalBackground);
    qss += QString("QPushButton:hover{color:%1;background:%2;}").arg(hoverText, hoverBackground);
    // Must come after the hover rule: a button pressed with the pointer over it matches both, and
    // of two equally specific rules the later one wins.
    qss += QString("QPushButton:pressed{color:%1;background:%2;}").arg(pressedText, pressedBackground);
    button->setStyleSheet(qss);
}

void C_Type_COM::setBtnQss(QPushButton* button, C_Color color)
{
    // Each row follows the parameter order of the string overload: background and text for the
    // normal, the hover and the pressed state.
    static const char* const presets[4][6] = {
        {"#323232", "#FFFFFF", "#323232", "#FFFFFF", "#C8934A", "#FFFFFF"},
        {"#1ABC9C", "#E6F8F5", "#2EE1C1", "#FFFFFF", "#16A086", "#A7EEE6"},
        {"#3498DB", "#FFFFFF", "#5DACE4", "#E5FEFF", "#2483C7", "#A0DAFB"},
        {"#E74C3C", "#FFFFFF", "#EC7064", "#FFF5E7", "#DC2D1A", "#F5A996"},
    };
    if (!isPreset(color))
        return;
    const auto& p = presets[color];
    setBtnQss(button, p[0], p[1], p[2], p[3], p[4], p[5]);
}

void C_Type_COM::setTxtQss(QLineEdit* edit, QString normalBorder, QString focusBorder)
{
    QString qss;
    qss += QString("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid %1;}")
               .arg(normalBorder);
    // The border is 2 px wide in both states, so the text does not shift when the focus arrives.
    qss += QString("QLineEdit:focus{border:2px solid %1;}").arg(focusBorder);
    edit->setStyleSheet(qss);
}

void C_Type_COM::setTxtQss(QLineEdit* edit, C_Color color)
{
    // Presets differ only in the colour of the focused border; the normal border is the same for
    // all four.
    static const char* const focus[4] = {"#34495E", "#1ABC9C", "#3498DB", "#E74C3C"};
    if (!isPreset(color))
        return;
    setTxtQss(edit, "#DCE4EC", focus[color]);
}

void C_Type_COM::setBarQss(QProgressBar* bar, QString background, QString chunk)
{
    QString qss;
    // Each arg call fills the lowest-numbered marker left, in all its places, so the background
    // colour goes into both uses of %1.
    qss += QString("QProgressBar{font:9pt;height:%2px;background:%1;border-radius:%3px;text-align:center;"
                   "border:1px solid %1;}")
               .arg(background)
               .arg(8)
               .arg(8);
    qss += QString("QProgressBar:chunk{border-radius:%2px;background-color:%1;}").arg(chunk).arg(8);
    bar->setStyleSheet(qss);
}

void C_Type_COM::setBarQss(QProgressBar*, C_Color) {}

void C_Type_COM::setSliderQss(QSlider* slider, QString groove, QString subPage, QString handle)
{
    QString qss;
    qss += QString("QSlider::groove:horizontal,QSlider::add-page:horizontal{height:%2px;border-radius:%3px;"
                   "background:%1;}")
               .arg(groove)
               .arg(14)
               .arg(4);
    qss += QString("QSlider::sub-page:horizontal{height:%2px;border-radius:%3px;background:%1;}")
               .arg(subPage)
               .arg(14)
               .arg(4);
    // The negative margins let the handle stand out 3 px above and below the 14 px groove, which
    // makes it 20 px high. Its face is white up to 0.6 of the radius and takes the handle colour
    // from 0.8 on.
    qss += QString("QSlider::handle:horizontal{width:%2px;margin-top:-%3px;margin-bottom:-%3px;border-radius:%4px;"
                   "background:qradialgradient(spread:pad,cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,"
                   "stop:0.6 #FFFFFF,stop:0.8 %1);}")
               .arg(handle)
               .arg(16)
               .arg(3)
               .arg(6);
    qss += QString("QSlider {background:rgb(170,170,170);margin:5px;padding:2px;height:10px;border-radius:4px}");
    // Has the same selector as the sub-page rule above, so being later it decides the background,
    // a gradient from blue to dark grey, while height and radius still come from the earlier rule.
    qss += QString("QSlider::sub-page:horizontal{background:qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
                   "stop:1 rgba(50,50,50, 255), stop:0 blue)}");
    slider->setStyleSheet(qss);
}

void C_Type_COM::setSliderQss(QSlider* slider, C_Color color)
{
    static const char* const colors[4] = {"#191532", "#1ABC9C", "#3498DB", "#E74C3C"};
    if (!isPreset(color))
        return;
    setSliderQss(slider, "#FFFBF0", colors[color], colors[color]);
}

// Returns rules for vertical scroll bars and a grey background. The QWidget selector also matches
// subclasses, so the sheet reaches the children of the widget it is set on. The zero heights take
// away the arrow buttons at both ends, and min-height keeps the handle at least 80 px long however
// long the content is.
QString C_Type_COM::getSlider()
{
    return QStringLiteral("QWidget{background-color:rgb(110,110,110);border:0px;}")
        + QStringLiteral("QScrollBar:vertical{background:#FFFFFF;padding-top:0px;padding-bottom:0px;"
                         "padding-left:0px;padding-right:0px;solid #d7d7d7;border-radius:7px;}")
        + QStringLiteral("QScrollBar::handle:vertical{background:#B7B7B7;border-radius:7px;min-height:80px}")
        + QStringLiteral("QScrollBar::handle:vertical:hover{background:#949494;}")
        + QStringLiteral("QScrollBar::add-line:vertical {height:0px;subcontrol-position:bottom;"
                         "subcontrol-origin:margin;}")
        + QStringLiteral("QScrollBar::sub-line:vertical {height:0px;subcontrol-position:top;"
                         "subcontrol-origin:margin;}")
        + QStringLiteral("QScrollBar::sub-line:vertical:pressed {background-color:#FFC107;}");
}
