#ifndef MODALANSWERS_H
#define MODALANSWERS_H

// Answers the modal boxes that come up while it lives, one handler call per box shown. The
// shared boxes (login, question, message) live inside the main window, so they are no windows
// of their own and activeModalWidget() does not find them: they are looked for by name.

#include "widgets/choosebox.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalAnswers
{
public:
    explicit ModalAnswers(std::function<void(QWidget*)> answer) : answer(std::move(answer))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            for (QWidget* box : {static_cast<QWidget*>(gpPasswordBox), static_cast<QWidget*>(gpChooseBox),
                                 static_cast<QWidget*>(gpWarnBox)})
                if (box && box->isVisible())
                    modal = box;
            if (!modal || modal == handled)
                return;
            handled = modal;
            ++count;
            this->answer(modal);
            handled = nullptr;
        });
        timer.start(20);
    }
    int count = 0;

private:
    std::function<void(QWidget*)> answer;
    QWidget* handled = nullptr;
    QTimer timer;
};

#endif // MODALANSWERS_H
