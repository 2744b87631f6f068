#ifndef COLORBUTTON_H
#define COLORBUTTON_H

#include <QPixmap>
#include <QPushButton>

// Push button of the touch screens: white text on dark grey, orange gradient while pressed or
// checked, font size chosen by size mode and language when the button is built.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    ColorButton(const QString& text, QWidget* parent, int sizeMode);
    ~ColorButton() override;

    // Repeats the click while held: first after 300 ms, then every 50 ms.
    void SetRepeat();
    // Stored only; the style sheet paints the button face.
    void setPixmap(QPixmap pixmap);

    // Font size in pixels for a size mode in the given language column.
    static int fontPixelSize(int sizeMode, int language);

private:
    int sizeMode;
    QPixmap pixmap;
};

#endif // COLORBUTTON_H
