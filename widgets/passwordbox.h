#ifndef PASSWORDBOX_H
#define PASSWORDBOX_H

#include "widgets/textfit.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class ColorButton;
class Edit;

// The login box (750 x 370, centred): a password field filled from the shuffled numeric keypad.
// accept() sets loginLevel of the panel state (the main window's): 2 for the service code, 1 for the operator password
// of the live parameter record, 0 (box stays open) for anything else. A touch on the free area
// of the box only puts the keypad away. A login asked while the box already waits for one is
// refused: exec() returns QDialog::Rejected at once and the waiting login goes on. Captions and
// the field's width follow the language in force at each showing.
class PasswordBox : public QDialog, public PaintedTexts
{
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent);

    // Login level an entry gives at the given moment: 2 for the service code, 1 for the operator
    // password of the live record, 0 for anything else (an empty entry included).
    static int levelFor(const QString& entry, const QDateTime& now);
    // The clock accept() reads the time from (the system clock when not set).
    void setClock(std::function<QDateTime()> now);

    Edit* passwordField() const { return field; }
    ColorButton* confirmButton() const { return confirm; }
    ColorButton* cancelButton() const { return cancel; }
    // The caption before the field, as painted.
    QVector<TextFit::Painted> paintedTexts() const override;

public slots:
    int exec() override;
    void accept() override;
    void SlotTextChanged(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void connectKeypad();
    // The password field, wider in Japanese.
    void placeField();

    ColorButton* confirm;
    ColorButton* cancel;
    Edit* field;
    int wrongEntry;
    std::function<QDateTime()> clock;
};

extern PasswordBox* gpPasswordBox;

#endif // PASSWORDBOX_H
