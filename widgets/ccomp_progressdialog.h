#ifndef CCOMP_PROGRESSDIALOG_H
#define CCOMP_PROGRESSDIALOG_H

#include <QProgressDialog>

// Frameless progress dialog (0..100) that shows at once.
class CComp_ProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    explicit CComp_ProgressDialog(QWidget* parent);
};

#endif // CCOMP_PROGRESSDIALOG_H
