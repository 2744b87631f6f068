#ifndef EDITBOX_H
#define EDITBOX_H

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class ColorButton;
class EditParam;

// Value box of the settings pages: caption, -5 / -1 step buttons, number field, +1 / +5 step
// buttons in one row. The value is a raw integer; display type 2 shows it divided by the divisor
// (for example tenths of a second), type 0 as it is.
class EditBox : public QWidget
{
    Q_OBJECT
public:
    EditBox(int minimum, int maximum, QWidget* parent, const QString& caption, QString unit, int type,
            int divisor);
    ~EditBox() override;

    void setUse0(bool on);
    void setSampleMode();

    EditParam* field() const { return valueField; }
    ColorButton* plusOneButton() const { return plusOne; }
    ColorButton* minusOneButton() const { return minusOne; }
    ColorButton* plusFiveButton() const { return plusFive; }
    ColorButton* minusFiveButton() const { return minusFive; }
    QLabel* captionLabel() const { return caption; }

signals:
    void valueChanged(int value);

public slots:
    void AddOne();
    void SubOne();
    void AddFive();
    void SubFive();
    int value() const;
    void setInputValue(int v);
    void setValue(int v);
    void CheckRange();
    void setText(const QString& text);
    int getType() const;
    void setSampleShow();
    void setLabelColor(QColor color);

private:
    EditParam* valueField;
    ColorButton* plusOne;
    ColorButton* minusOne;
    ColorButton* plusFive;
    ColorButton* minusFive;
    QLabel* caption;
    QHBoxLayout* row;
    int minimum;
    int maximum;
    int rawValue;
    bool use0;
    int divisor;
    int displayType;
    QString captionText;
};

#endif // EDITBOX_H
