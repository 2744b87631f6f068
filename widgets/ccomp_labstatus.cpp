/*
 * Switches one label between a running animation and two still pictures, which are loaded once and
 * reused at each change of state.
 */
#include "widgets/ccomp_labstatus.h"

#include <QMovie>
#include <QPixmap>

CComp_LabStatus::CComp_LabStatus(QWidget* parent)
    : QLabel(parent), current(Busy), movie(new QMovie(QStringLiteral(":/wait.gif"), QByteArray(), this)),
      successPicture(new QPixmap(QStringLiteral(":/right.png"))), errorPicture(new QPixmap(QStringLiteral(":/error.png")))
{
    setFixedSize(35, 35);
    setStatus(Busy);
}

CComp_LabStatus::~CComp_LabStatus()
{
    // Pixmaps are not QObjects and have no parent to free them, unlike the movie, which this label
    // owns.
    delete successPicture;
    delete errorPicture;
}

void CComp_LabStatus::setStatus(STATUS status)
{
    switch (status) {
    case Busy:
        setMovie(movie);
        movie->start();
        break;
    case Error:
        movie->stop();
        setPixmap(*errorPicture);
        break;
    case Success:
        movie->stop();
        setPixmap(*successPicture);
        break;
    }
    current = status;
    show();
}
