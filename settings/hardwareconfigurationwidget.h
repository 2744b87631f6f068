#ifndef HARDWARECONFIGURATIONWIDGET_H
#define HARDWARECONFIGURATIONWIDGET_H

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QWidget>

class ColorButton;
class QGridLayout;
class QLabel;

// Read-only page of the machine's hardware configuration: the key and value pairs of "conf.txt"
// in the application directory (written outside the program), with the row "Count" showing the
// cameras in use. Built hidden with the main window; the file is read once, when it is built.
// Its Confirm hides it and shows the settings window.
//
// "conf.txt": one entry per line, the key, a tab, the value. Blank lines are skipped, a line of
// one field is a key with an empty value, fields after the second are ignored, a line end of
// "\r\n" counts as "\n"; underscores are shown as blanks. A file that cannot be read gives an
// empty list (and one log line).
class HardwareConfigurationWidget : public QWidget
{
    Q_OBJECT
public:
    // parent: the main window.
    explicit HardwareConfigurationWidget(QWidget* parent);

    // The entries in file order, underscores in keys and values replaced by blanks.
    static void loadConfiguration(QList<QPair<QString, QString>>& list, const QString& path = "conf.txt");
    // The same into a map: keys exactly as written, values with blanks for underscores; a
    // repeated key keeps its last value.
    static void loadConfiguration(QMap<QString, QString>& map, const QString& path = "conf.txt");

    // The value label of the "Count" row (null without one).
    QLabel* countLabel = nullptr;
    ColorButton* confirmButton() const { return confirm; }
    QGridLayout* layoutGrid() const { return grid; }

public slots:
    void slotConfirm();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ColorButton* confirm = nullptr;
    QGridLayout* grid = nullptr;
};

#endif // HARDWARECONFIGURATIONWIDGET_H
