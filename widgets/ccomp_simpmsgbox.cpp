/*
 * Shows a wrapped text in a scroll area above two buttons, with a close cross laid over the text.
 * The outcome is the dialog's result alone: OK accepts, Cancel rejects and the cross ends with a
 * third value. The dialog's size follows its layout, within the limits set on the scroll area.
 */
#include "widgets/ccomp_simpmsgbox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

CComp_SimpMsgBox::CComp_SimpMsgBox(const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setMargin(0);
    buttons->setSpacing(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* label = new QLabel(text);
    label->setMinimumSize(400, 200);
    label->setMaximumWidth(800);
    label->setMargin(5);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setFont(QFont(QStringLiteral("simsun"), 15));
    label->setWordWrap(true);
    label->adjustSize();

    auto* scroll = new QScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No sideways scrolling is offered, so a long text relies on the label's word wrap and moves
    // only up and down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumSize(400, 200);
    scroll->setMaximumSize(800, 800);
    scroll->setWidgetResizable(true);
    // The label was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(label);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea{background-color:white;border:0px;}"
        "QScrollBar:vertical{background:white;padding-top:40px;padding-bottom:0px;padding-left:0px;padding-right:"
        "0px;solid #d7d7d7;border-radius:7px;}"
        "QScrollBar::handle:vertical{background:#B7B7B7;border-radius:7px;min-height:80px}"
        "QScrollBar::handle:vertical:hover{background:#949494;}"
        "QScrollBar::add-line:vertical {height:0px;subcontrol-position:bottom;subcontrol-origin:margin;}"
        "QScrollBar::sub-line:vertical {height:0px;subcontrol-position:top;subcontrol-origin:margin;}"
        "QScrollBar::sub-line:vertical:pressed {background-color:#FFC107;}"));

    auto* layout = new QVBoxLayout(this);
    layout->setMargin(0);
    layout->setSpacing(1);
    // Ties the dialog's smallest and largest size to those of the layout, which come from the
    // scroll area and the button row.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addWidget(scroll);
    layout->addLayout(buttons);

    // Stands outside the layout and is created last, so it lies on top of the scroll area. At the
    // smallest width of 400 it ends at the right edge, 360 + 40, and the scroll bar's 40 px top
    // padding keeps the handle below it.
    auto* closeCross = new QPushButton(QIcon(QStringLiteral(":/fork.png")), QString(), this);
    closeCross->setFixedSize(40, 40);
    closeCross->move(360, 0);
    // Differs from Rejected (0) and Accepted (1), so the caller can tell closing from cancelling.
    connect(closeCross, &QPushButton::clicked, this, [this] { done(-1); });

    setStyleSheet(QStringLiteral(
        "QDialog{outline:0px;border:none;background-color:rgb(110,110,110);}QLabel{color:black;background-color:"
        "white;min-height:200px}QPushButton{outline:0px;border:none;font-size:15px;height:50px;color:black;"
        "background-color:white;}QPushButton:hover{background-color:#FFC107;}QPushButton:!hover{background-color:"
        "white;}"));
}
