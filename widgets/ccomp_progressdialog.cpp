/*
 * Sets up a QProgressDialog with its texts, range and look; the caller then drives it with
 * setValue().
 */
#include "widgets/ccomp_progressdialog.h"

CComp_ProgressDialog::CComp_ProgressDialog(QWidget* parent) : QProgressDialog(parent)
{
    setLabelText(tr("please wait..."));
    setCancelButtonText(tr("cancel"));
    // With QProgressDialog's default auto-reset and auto-close, reaching 100 resets and hides the
    // dialog.
    setRange(0, 100);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // Zero drops the default delay of four seconds, during which short operations would show
    // nothing.
    setMinimumDuration(0);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral(
        "QProgressDialog{background-color:#606060;border:1px;border-style: solid;border-color: orange;text-align: "
        "left;}QProgressBar{font-size:15px;text-align: center;background-color: white;}QProgressBar::chunk:enabled "
        "{border-radius: 2px; background: #3498DB;}QLabel{font-size:20px;color:white;}QPushButton{outline:0px;"
        "border:none;font-size:15px;height:40px;width:80px;color:white;background-color:#E91E63;}QPushButton:hover{"
        "background-color:#FFC107;}QPushButton:!hover{background-color:#E91E63;}"));
}
