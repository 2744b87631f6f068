#ifndef NUMCHARINPUT_H
#define NUMCHARINPUT_H

#include <QWidget>

class QButtonGroup;
class ColorButton;

// The shared full keyboard (785 x 295): a digit row and three pages (lower case, upper case,
// punctuation) for the letter rows, with page, caps, backspace and confirm keys. Keys append to
// the text of the main window's currentEdit.
class NumCharInput : public QWidget
{
    Q_OBJECT
public:
    enum Page { LowerCase, UpperCase, Punctuation };

    explicit NumCharInput(QWidget* parent);
    ~NumCharInput() override;

    ColorButton* charKey(int id) const;
    ColorButton* pageKey() const { return keys[37]; }
    ColorButton* capsKey() const { return keys[38]; }
    ColorButton* backspaceKey() const { return keys[39]; }
    ColorButton* confirmKey() const { return keys[40]; }

public slots:
    void setContent(int id);
    void eraseContent();
    void HideUpdate();
    void SlotCap();
    void SlotChgChar_Punc();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void setPage(Page page);

    QButtonGroup* keyGroup;
    ColorButton* keys[41];
};

extern NumCharInput* gpNumCharPad;

#endif // NUMCHARINPUT_H
