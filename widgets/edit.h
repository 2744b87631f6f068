#ifndef EDIT_H
#define EDIT_H

#include <QLineEdit>

// Touch field of the panel. Touching it makes it the main window's currentEdit and opens one of
// the two shared keypads beside it; the keypads then act on whatever field currentEdit names.
//
// Flags: one keypad-kind bit (0x1 numeric keypad, 0x2 full keyboard) and one keypad-parent bit
// (0x4 own parent, 0x8 grandparent, 0x10 great-grandparent, 0x20 the network dialog).
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    enum Flag {
        NumPad = 0x1,
        CharPad = 0x2,
        InParent = 0x4,
        InGrandParent = 0x8,
        InGreatGrandParent = 0x10,
        InNetDialog = 0x20,
    };

    Edit(int flags, QWidget* parent, int style);
    ~Edit() override;

    int value() const;              // text as a base-10 integer, 0 when not a number
    double valueToDouble() const;   // text as a number, 0 when not a number
    void setValue(int v);
    void setValue(double v);        // general format, 6 significant digits
    void setRange(int minimum, int maximum); // -1 in either switches the clamp off
    void init();                    // empties the text
    int flags() const { return editFlags; }

    // Keypad entry points: a numeric key (its caption) and the numeric backspace.
    virtual void addValue(QString key, bool replace);
    virtual void deleteValue(bool& emptied);

signals:
    void focusOut();
    void sig_Dot();

public slots:
    void SlotRange(const QString& text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void openKeypad();

    int editFlags;
    int rangeMin;
    int rangeMax;
};

// The field that owns the keypads: currentEdit of the panel state (app/panelstate.h), the main
// window's record while it exists. Without a main window (the toolkit used on its own) the
// panel state's stand-in keeps the registration.
Edit* currentTouchEdit();
void setCurrentTouchEdit(Edit* edit);

#endif // EDIT_H
