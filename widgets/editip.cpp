/*
 * Joins four number fields into one dotted address and splits such an address back into them. A
 * change in a field is clamped by Edit and then reported through textchange with the whole
 * address, so setAddress emits intermediate addresses while it fills the fields.
 */
#include "widgets/editip.h"

#include "widgets/edit.h"
#include "widgets/textfit.h"
#include "widgets/toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

EditIP::EditIP(const QString& titleText, int mode, QWidget* parent) : QWidget(parent), titleColor(Qt::yellow)
{
    setFixedHeight(80);
    const QFont font = toolkitFont(30);
    QPalette pal;
    pal.setColor(QPalette::WindowText, titleColor);

    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    title = new QLabel(titleText, this);
    title->setFont(font);
    title->setPalette(pal);
    title->setFixedWidth(160);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (QLabel*& dot : dots) {
        dot = new QLabel(QStringLiteral("."), this);
        dot->setFont(font);
        dot->setPalette(pal);
        dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }

    // 0x21 is NumPad with InNetDialog, 0x9 NumPad with InGrandParent; a part's grandparent is this
    // editor's parent.
    const int flags = mode == 1 ? 0x21 : 0x9;
    for (Edit*& p : parts) {
        p = new Edit(flags, this, 1);
        p->setFont(font);
        p->setFixedSize(80, 50);
        p->setRange(0, 255);
        // Edit connected its clamp first, so the address is already in range here. A clamped entry
        // is reported twice: 300 becomes 255 in a nested change, then the outer one reports 255
        // again.
        connect(p, &QLineEdit::textChanged, this, [this] { emit textchange(getAddress()); });
    }
    connect(parts[0], &Edit::sig_Dot, this, &EditIP::SlotPressDot_0);
    connect(parts[1], &Edit::sig_Dot, this, &EditIP::SlotPressDot_1);
    // The last part has no successor, so its sig_Dot is not connected.
    connect(parts[2], &Edit::sig_Dot, this, &EditIP::SlotPressDot_2);

    row->addWidget(title, 10);
    row->addWidget(parts[0], 5);
    for (int i = 0; i < 3; ++i) {
        row->addWidget(dots[i]);
        row->addWidget(parts[i + 1], 5);
    }
}

EditIP::~EditIP() = default;

void EditIP::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    TextFit::fitLabel(title);
}

void EditIP::setAddress(const QString& text)
{
    int k = 0;
    QString partText;
    for (QChar c : text) {
        if (c == QLatin1Char('.')) {
            partText.clear();
            // Further full stops stay on the last part, whose text a fifth group would overwrite.
            // A group without characters leaves its field's old text in place.
            k = qMin(k + 1, 3);
        } else {
            partText += c;
            parts[k]->setText(partText);
        }
    }
}

QString EditIP::getAddress()
{
    QStringList out;
    for (Edit* p : parts) {
        QString t = p->text();
        // The key that emits sig_Dot also enters its full stop in the part, so "12." has to be
        // read as "12".
        t.remove(QLatin1Char('.'));
        bool ok = false;
        t.toUInt(&ok, 10);
        // toUInt serves only as a test; an empty or non-numeric part counts as 0.
        out << (t.isEmpty() || !ok ? QStringLiteral("0") : t);
    }
    address = out.join(QLatin1Char('.'));
    return address;
}

void EditIP::setTitleColor(const QColor& colour)
{
    titleColor = colour;
    QPalette pal = title->palette();
    // Only the title changes; the dots keep the colour from construction.
    pal.setColor(QPalette::WindowText, colour);
    title->setPalette(pal);
}

void EditIP::setGeometry(int x, int y, int w, int h)
{
    row->setGeometry(QRect(x, y, w, h));
    QWidget::setGeometry(x, y, w, h);
}

void EditIP::moveToPart(int index)
{
    // The 0 does not get in the way of typing: adding 7 gives "07", which the clamp rewrites to
    // "7".
    parts[index]->setText(QStringLiteral("0"));
    parts[index]->setFocus(Qt::OtherFocusReason);
}

void EditIP::SlotPressDot_0()
{
    moveToPart(1);
}

void EditIP::SlotPressDot_1()
{
    moveToPart(2);
}

void EditIP::SlotPressDot_2()
{
    moveToPart(3);
}
