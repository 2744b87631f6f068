#ifndef NUMBERINPUT_H
#define NUMBERINPUT_H

#include <QVector>
#include <QWidget>

class QButtonGroup;
class ColorButton;

// The shared numeric keypad (427 x 230): digits 1..9 and 0, backspace and confirm. Every key acts
// on the main window's currentEdit. For a password field the digits are shown in a new random
// order at each opening.
class NumberInput : public QWidget
{
    Q_OBJECT
public:
    explicit NumberInput(QWidget* parent);
    ~NumberInput() override;

    // Each digit 0..9 once, in random order.
    static QVector<int> genRandomNumber();

    ColorButton* digitKey(int id) const;
    ColorButton* backspaceKey() const { return backspaceButton; }
    ColorButton* confirmKey() const { return confirmButton; }
    bool replaceNext() const { return replace; }

signals:
    void chkpassword();

public slots:
    void setContent(int id);
    void eraseContent();
    void eraseAll();
    void HideUpdate();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QButtonGroup* keyGroup;
    ColorButton* keys[10];
    ColorButton* confirmButton;
    ColorButton* backspaceButton;
    bool replace;
};

extern NumberInput* gpNumPad;

#endif // NUMBERINPUT_H
