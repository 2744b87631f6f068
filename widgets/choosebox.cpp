/*
 * Asks a yes/no question with two buttons under a painted text. setText() stores the question,
 * showEvent() adopts it together with fresh captions and position, and paintEvent() draws what was
 * adopted. Keeping the next question apart from the shown one is what lets exec() be called again
 * while the box is open.
 */
#include "widgets/choosebox.h"

#include "app/globals.h"
#include "widgets/boxgeometry.h"
#include "widgets/colorbutton.h"
#include "widgets/toolkitfont.h"

#include <QPainter>

ChooseBox* gpChooseBox = nullptr;

ChooseBox::ChooseBox(QWidget* parent, int width, int height)
    : QDialog(parent), boxWidth(width), boxHeight(height)
{
    setGeometry(centredBoxRect(width, height));
    setFixedSize(width, height);

    yes = new ColorButton(gaLanStr[yesCaption][gLan], this, 3);
    // The buttons mirror each other around the middle: at width 750 they span 105 to 325 and 425
    // to 645. Their lower edge is at height / 2 + 150, so the box must be at least 300 high.
    yes->setGeometry(width / 2 - 270, height / 2 + 50, 220, 100);
    connect(yes, &QPushButton::clicked, this, &ChooseBox::accept);

    no = new ColorButton(gaLanStr[noCaption][gLan], this, 3);
    no->setGeometry(width / 2 + 50, height / 2 + 50, 220, 100);
    connect(no, &QPushButton::clicked, this, &ChooseBox::reject);

    hide();
    raise();
    // Kept a dialog window, also when the box has a parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowFullscreenButtonHint);
}

ChooseBox::~ChooseBox() = default;

void ChooseBox::setText(const QString& text)
{
    nextQuestion = text;
    if (!isVisible()) {
        question = text;
        update();
    }
}

int ChooseBox::exec()
{
    if (isVisible()) {
        // Lives on the stack until answered, so this call returns the answer to its own question
        // while the first box stays open beneath.
        ChooseBox second(parentWidget(), boxWidth, boxHeight);
        second.setWindowFlags(windowFlags());
        second.yesCaption = yesCaption;
        second.noCaption = noCaption;
        second.setText(nextQuestion);
        return second.exec();
    }
    return QDialog::exec();
}

void ChooseBox::showEvent(QShowEvent* e)
{
    question = nextQuestion;
    yes->setCaption(gaLanStr[yesCaption][gLan]);
    no->setCaption(gaLanStr[noCaption][gLan]);
    setGeometry(centredBoxRect(boxWidth, boxHeight));
    bringBoxUp(this);
    QDialog::showEvent(e);
}

TextFit::Painted ChooseBox::paintedQuestion(const QString& text) const
{
    // Above the buttons, its last line at the bottom of the band, inside the frame.
    const QRect band(0, 0, boxWidth, boxHeight / 2 - 50);
    return TextFit::fit(text, band.adjusted(kBoxMargin, kBoxMargin, -kBoxMargin, 0), toolkitFont(40),
                        Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom);
}

void ChooseBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
    painter.setPen(Qt::red);
    TextFit::draw(painter, paintedQuestion(question));
    paintBoxFrame(painter, this);
}
