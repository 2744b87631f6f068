#ifndef CCOMP_SIMPMSGBOX_H
#define CCOMP_SIMPMSGBOX_H

#include <QDialog>

class QLabel;

// Plain frameless message box with Cancel / OK and a close cross (result -1).
class CComp_SimpMsgBox : public QDialog
{
    Q_OBJECT
public:
    CComp_SimpMsgBox(const QString& text, QWidget* parent);
};

#endif // CCOMP_SIMPMSGBOX_H
