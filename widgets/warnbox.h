#ifndef WARNBOX_H
#define WARNBOX_H

#include <QDialog>

class ColorButton;

// The shared message box (750 x 370, centred): the message in red over the background skin and
// one confirm button near the bottom. Showing it lights a dark screen.
class WarnBox : public QDialog
{
    Q_OBJECT
public:
    explicit WarnBox(QWidget* parent);
    ~WarnBox() override;

    void setText(const QString& text);
    QString text() const { return message; }
    ColorButton* confirmButton() const { return confirm; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    ColorButton* confirm;

private:
    QString message;
};

extern WarnBox* gpWarnBox;

#endif // WARNBOX_H
