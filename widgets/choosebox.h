#ifndef CHOOSEBOX_H
#define CHOOSEBOX_H

#include <QDialog>

class ColorButton;

// The shared yes/no box: the question in red above a YES and a NO button. exec() returns
// QDialog::Accepted for YES and QDialog::Rejected for NO.
class ChooseBox : public QDialog
{
    Q_OBJECT
public:
    ChooseBox(QWidget* parent, int width, int height);
    ~ChooseBox() override;

    void setText(const QString& text);
    QString text() const { return question; }
    ColorButton* yesButton() const { return yes; }
    ColorButton* noButton() const { return no; }

protected:
    void paintEvent(QPaintEvent* e) override;

    ColorButton* yes;
    ColorButton* no;
    QString question;
    int boxWidth;
    int boxHeight;
};

extern ChooseBox* gpChooseBox;

#endif // CHOOSEBOX_H
