#ifndef CHOOSEBOX_H
#define CHOOSEBOX_H

#include "widgets/textfit.h"

#include <QDialog>

class ColorButton;

// The shared yes/no box: the question in red above a YES and a NO button. exec() returns
// QDialog::Accepted for YES and QDialog::Rejected for NO. The buttons' captions are taken at each
// showing, in the language in force then.
//
// A question always gets its own answer: while the box shows a question, setText only keeps the
// next question and exec() asks it in a second box of the same look over the first one, so a
// question asked meanwhile (by a timer or the cycle) never relabels or answers the waiting one.
class ChooseBox : public QDialog, public PaintedTexts
{
    Q_OBJECT
public:
    ChooseBox(QWidget* parent, int width, int height);
    ~ChooseBox() override;

    void setText(const QString& text);
    // The question the box shows (or shows next, while it is hidden).
    QString text() const { return question; }
    ColorButton* yesButton() const { return yes; }
    ColorButton* noButton() const { return no; }
    // A question as the box paints it.
    virtual TextFit::Painted paintedQuestion(const QString& text) const;
    QVector<TextFit::Painted> paintedTexts() const override { return {paintedQuestion(question)}; }

public slots:
    int exec() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

    ColorButton* yes;
    ColorButton* no;
    // Text ids of the two captions.
    int yesCaption = 122;
    int noCaption = 123;
    QString question;
    int boxWidth;
    int boxHeight;

private:
    QString nextQuestion;
};

extern ChooseBox* gpChooseBox;

#endif // CHOOSEBOX_H
