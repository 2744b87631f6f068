#ifndef IPADDRESSEDITE_H
#define IPADDRESSEDITE_H

#include <QWidget>

class QLineEdit;

// Plain IPv4 editor: four byte fields (0..255) separated by dots; a full stop moves on to the
// next field.
class IPAddressEdite : public QWidget
{
    Q_OBJECT
public:
    explicit IPAddressEdite(QWidget* parent);

    QString getAddress() const;
    void setAddress(QString address);
    void setReadOnly(bool readOnly);
    QLineEdit* field(int index) const { return fields[index]; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sigChangeStr(const QString& text);

private:
    QLineEdit* fields[4];
};

#endif // IPADDRESSEDITE_H
