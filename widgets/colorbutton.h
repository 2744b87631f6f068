#ifndef COLORBUTTON_H
#define COLORBUTTON_H

#include "widgets/textfit.h"

#include <QPixmap>
#include <QPushButton>

// Push button of the touch screens: white text on dark grey, orange gradient while pressed or
// checked, font size chosen by size mode and language when the button is built. A button that
// shows a text of the text table again at each showing takes it through setCaption, which also
// gives it the font size of the language in force. A caption that does not fit the face at that
// size is shown on two or more lines, and a size smaller when that is not enough; text() stays
// the caption as given. A button with an icon shows it in the middle of the face, or at its left
// with the caption in the room beside it.
class ColorButton : public QPushButton, public PaintedTexts
{
    Q_OBJECT
public:
    ColorButton(const QString& text, QWidget* parent, int sizeMode);
    ~ColorButton() override;

    // Shows text as the caption in the font size of the language in force (gLan).
    void setCaption(const QString& text);
    // The caption keeps pixels clear of the face's left and right edges: one that would come
    // nearer is fitted smaller or on more lines instead. None unless set.
    void setCaptionMargin(int pixels);

    // Repeats the click while held: first after 300 ms, then every 50 ms.
    void SetRepeat();
    // Stored only; the style sheet paints the button face.
    void setPixmap(QPixmap pixmap);

    // Font size in pixels for a size mode in the given language column.
    static int fontPixelSize(int sizeMode, int language);

    // The caption as painted.
    TextFit::Painted paintedCaption() const;
    // Where the icon is painted; an empty rectangle without an icon.
    QRect paintedIcon() const;
    QVector<TextFit::Painted> paintedTexts() const override { return {paintedCaption()}; }
    QVector<QRect> paintedPictures() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void applyStyle(int fontSize);
    // The room the style gives the icon and the caption.
    QRect faceRoom() const;

    int sizeMode;
    int styledSize = 0;
    int captionMargin = 0;
    QPixmap pixmap;
};

#endif // COLORBUTTON_H
