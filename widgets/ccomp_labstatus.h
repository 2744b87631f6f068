#ifndef CCOMP_LABSTATUS_H
#define CCOMP_LABSTATUS_H

#include <QLabel>

class QMovie;

// 35 x 35 state icon: busy animation, success or error picture.
class CComp_LabStatus : public QLabel
{
    Q_OBJECT
public:
    enum STATUS { Success = 0, Busy = 1, Error = 2 };

    explicit CComp_LabStatus(QWidget* parent);
    ~CComp_LabStatus() override;

    void setStatus(STATUS status);
    int status() const { return current; }

private:
    int current;
    QMovie* movie;
    QPixmap* successPicture;
    QPixmap* errorPicture;
};

#endif // CCOMP_LABSTATUS_H
