#ifndef WARNBOX_H
#define WARNBOX_H

#include <QDialog>

class ColorButton;

// The shared message box (750 x 370, centred): the message in red over the background skin and
// one confirm button near the bottom. Showing it lights a dark screen.
//
// While the box shows a message, setText only keeps the next message (shown at the next
// showing), and exec() shows it in a second box of the same look over the first one: a message
// waiting for its confirmation is never relabelled or confirmed by another.
class WarnBox : public QDialog
{
    Q_OBJECT
public:
    explicit WarnBox(QWidget* parent);
    ~WarnBox() override;

    // Shows text in a box of its own (not the shared one, which lives inside the main window,
    // below any dialog) and waits for its confirmation.
    static void warnUser(const QString& text);

    void setText(const QString& text);
    // The message the box shows (or shows next, while it is hidden).
    QString text() const { return message; }
    ColorButton* confirmButton() const { return confirm; }

public slots:
    int exec() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    ColorButton* confirm;

private:
    QString message;
    QString nextMessage;
};

extern WarnBox* gpWarnBox;

#endif // WARNBOX_H
