#ifndef LABEL_H
#define LABEL_H

#include <QLabel>

// A picture scaled to the label that reports a left-button touch.
class Label : public QLabel
{
    Q_OBJECT
public:
    Label(QWidget* parent, QPixmap pixmap);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

#endif // LABEL_H
