#ifndef TEXTSHOWWIDGET_H
#define TEXTSHOWWIDGET_H

#include <QWidget>

class QTextBrowser;

// Frameless text output panel (560 x 300) with a close button; its user fills the text browser.
class TextShowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TextShowWidget(QWidget* parent);

    QTextBrowser* textBrowser;

signals:
    void sigHideWidget();
};

#endif // TEXTSHOWWIDGET_H
