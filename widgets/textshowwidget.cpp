/*
 * Builds a fixed-size panel filled by a text browser; its close button emits sigHideWidget and
 * then hides the panel, which is not deleted.
 */
#include "widgets/textshowwidget.h"

#include <QIcon>
#include <QPushButton>
#include <QTextBrowser>

TextShowWidget::TextShowWidget(QWidget* parent) : QWidget(parent)
{
    textBrowser = new QTextBrowser(this);
    textBrowser->setStyleSheet(QStringLiteral("font-size:15px;"));
    textBrowser->setFixedSize(560, 300);

    // Created after the browser, so it stacks above it; 500 + 60 brings it to the panel's right
    // edge.
    auto* close = new QPushButton(QIcon(QStringLiteral("./images/error.png")), QString(), this);
    close->setStyleSheet(QStringLiteral("outline:0px;border:none;background-color:rgba(110,110,110,0)"));
    close->move(500, 0);
    close->setFixedSize(60, 60);
    close->setIconSize(QSize(40, 40));
    connect(close, &QPushButton::clicked, this, [this] {
        emit sigHideWidget();
        hide();
    });

    setFixedSize(560, 300);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setStyleSheet(QStringLiteral("outline:0px; border:2px solid #00BCD4"));
}
