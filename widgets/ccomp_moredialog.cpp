/*
 * Stacks title, message and a column of buttons that starts empty and grows with each addBtn().
 * The caller adds the buttons before showing the dialog and listens to sigClick, since the
 * dialog's result only says that it was accepted, not by which button.
 */
#include "widgets/ccomp_moredialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CComp_MoreDialog::CComp_MoreDialog(const QString& titleText, QWidget* parent) : QDialog(parent)
{
    setFixedWidth(500);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setStyleSheet(QStringLiteral("background-color:gray;"));

    auto* titleBar = new QWidget(this);
    titleBar->setFixedHeight(60);
    titleBar->setStyleSheet(
        QStringLiteral("color:white;background-color:rgb(80,80,80);font-size:32px;padding: 5px, 0px, 0px, 0px;"));
    title = new QLabel(titleText, titleBar);
    title->setFixedHeight(60);

    message = new QLabel(this);
    message->setStyleSheet(QStringLiteral("color:white;font-size:25px;"));
    message->setFixedHeight(150);
    message->setAlignment(Qt::AlignCenter);

    buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(2);

    auto* layout = new QVBoxLayout(this);
    layout->setMargin(0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(message);
    layout->addLayout(buttonColumn);
}

void CComp_MoreDialog::addBtn(const QString& text)
{
    auto* button = new QPushButton(text, this);
    // As wide as the dialog. Three buttons need 60 + 150 + 3 * 40 + 2 * 2 = 334 px of height in
    // all.
    button->setFixedSize(500, 40);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{outline:0px;border:none;font-size:15px;height:25px;color:white;background-color:#3498DB;"
        "text-align:left;padding-left: 5px;}QPushButton:hover{background-color:#FFC107;color:#3498DB;}"
        "QPushButton:!hover{background-color:#3498DB;color:white;}"));
    buttonColumn->addWidget(button);
    button->setFocus();
    connect(button, &QPushButton::clicked, this, [this, button] {
        // Emitted before accept(), so directly connected receivers have the caption before exec()
        // returns.
        emit sigClick(button->text());
        accept();
    });
}
