#ifndef WARNBOX_H
#define WARNBOX_H

#include "widgets/textfit.h"

#include <QDialog>

class ColorButton;

// The shared message box (750 x 370, centred): the message in red over the background skin and
// one confirm button near the bottom. Showing it lights a dark screen. The button's caption is
// taken at each showing, in the language in force then (the box is made before the parameters
// name the language).
//
// While the box shows a message, setText only keeps the next message (shown at the next
// showing), and exec() shows it in a second box of the same look over the first one: a message
// waiting for its confirmation is never relabelled or confirmed by another.
class WarnBox : public QDialog, public PaintedTexts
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
    // A message as the box paints it.
    TextFit::Painted paintedMessage(const QString& text) const;
    QVector<TextFit::Painted> paintedTexts() const override { return {paintedMessage(message)}; }

public slots:
    int exec() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    ColorButton* confirm;
    // Text id of the button's caption.
    int captionId = 121;

private:
    QString message;
    QString nextMessage;
};

extern WarnBox* gpWarnBox;

#endif // WARNBOX_H
