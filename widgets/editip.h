#ifndef EDITIP_H
#define EDITIP_H

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class Edit;

// IPv4 address editor: a title and four part fields (0..255) filled with the numeric keypad.
// Mode 0 opens the keypad in the editor's parent, mode 1 inside the network settings dialog.
// A full stop typed in a part moves the entry to the next part.
class EditIP : public QWidget
{
    Q_OBJECT
public:
    EditIP(const QString& title, int mode, QWidget* parent);
    ~EditIP() override;

    void setAddress(const QString& address);
    QString getAddress();
    void setTitleColor(const QColor& colour);
    using QWidget::setGeometry;
    void setGeometry(int x, int y, int w, int h);

    Edit* part(int index) const { return parts[index]; }
    QLabel* titleLabel() const { return title; }

signals:
    void textchange(const QString& curtext);

protected:
    // The title is fitted to its room once the editor's look (a dialog's style sheet) is known.
    void showEvent(QShowEvent* event) override;

public slots:
    void SlotPressDot_0();
    void SlotPressDot_1();
    void SlotPressDot_2();

private:
    void moveToPart(int index);

    QLabel* title;
    QLabel* dots[3];
    Edit* parts[4];
    QHBoxLayout* row;
    QColor titleColor;
    QString address;
};

#endif // EDITIP_H
