#ifndef CCOMP_DIALOGFRAME_H
#define CCOMP_DIALOGFRAME_H

#include <QDialog>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;

// Frameless dialog of the network pages: a 60 px title bar (title and a green OK button that
// accepts on press) above an empty content area, plus the dark style sheets of those pages.
class CComp_DialogFrame : public QDialog
{
    Q_OBJECT
public:
    CComp_DialogFrame(const QString& title, QWidget* parent);

    void setTitleText(QString text);
    // Inserts a widget into the title bar right before the OK button.
    void addTitleWgt(QWidget* widget);
    // Inserts a red 100 x 50 button with text before the OK button; its press rejects.
    QPushButton* addCancelButton(const QString& text);
    // The body below the title bar; a derived dialog puts its own layout on it.
    QWidget* contentWidget() const { return content; }
    QPushButton* okButton() const { return ok; }
    QLabel* titleLabel() const { return title; }

    static void setStylePushButton(QPushButton* button, const QString& color, int fontSize, const QString& extra);
    static void setStyleLineEdit(QLineEdit* edit, const QString& extra);
    static void setStyleCombobox(QComboBox* box, QStyledItemDelegate* delegate, const QString& extra);
    static void setDefaultWgt(QWidget* widget, const QString& extra);

public slots:
    virtual void acceptDialog();

private:
    QLabel* title;
    QWidget* content;
    QHBoxLayout* titleBarLayout;
    QPushButton* ok;
};

#endif // CCOMP_DIALOGFRAME_H
