#ifndef V_SELECTBOX_H
#define V_SELECTBOX_H

#include "widgets/textfit.h"

#include <QDialog>

class ColorButton;

// The message box of the update-package dialog: a message in red over the background skin and,
// by kind, no button (0, a note that stays while something runs), "Confirm" (1) or "YES" and
// "NO" (2). Placed at (x, y) of its parent; 750 x 370 on screens 1025 pixels wide or more,
// 420 x 180 on smaller ones.
class v_SelectBox : public QDialog, public PaintedTexts
{
    Q_OBJECT
public:
    // The texts it paints, as painted.
    QVector<TextFit::Painted> paintedTexts() const override;
    v_SelectBox(int x, int y, QWidget* parent, int kind);

    void setText(const QString& text);
    QString text() const { return message; }
    int kind() const { return boxKind; }
    // Kind 1: "Confirm"; kind 2: "YES". Null for kind 0.
    ColorButton* acceptButton() const { return yes; }
    // Kind 2: "NO". Null otherwise.
    ColorButton* rejectButton() const { return no; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeBox();

    int boxX;
    int boxY;
    int boxKind;
    QString message;
    ColorButton* yes = nullptr;
    ColorButton* no = nullptr;
};

#endif // V_SELECTBOX_H
