#ifndef MODALANSWERS_H
#define MODALANSWERS_H

// Answers the boxes that come up while it lives, as an operator does: one handler call per box
// shown, and the handler presses what the screen shows (screenpress.h). A box counts as shown
// only when the screen shows it at its place (QApplication::widgetAt at its centre lies in it).
//
// A box that waits for its answer while the screen shows something else over it cannot be
// answered by an operator: the test fails, and the box is closed so that the test ends.

#include "screenpress.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

class ModalAnswers
{
public:
    explicit ModalAnswers(std::function<void(QWidget*)> answer) : answer(std::move(answer))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(20);
    }
    int count = 0;

private:
    void look()
    {
        QWidget* box = QApplication::activeModalWidget();
        // Shared boxes that wait without being windows of their own are no modal windows.
        for (QWidget* shared : {static_cast<QWidget*>(gpPasswordBox), static_cast<QWidget*>(gpChooseBox),
                                static_cast<QWidget*>(gpWarnBox)})
            if (!box && shared && shared->isVisible() && shared->testAttribute(Qt::WA_ShowModal))
                box = shared;
        if (!box || box == handled) {
            covered = nullptr;
            return;
        }
        if (!shownOnScreen(box)) {
            if (box != covered) {
                covered = box;
                coveredTicks = 0;
            }
            // Five seconds: a box that still waits under something else is not on top.
            if (++coveredTicks == 250)
                giveUp(box, "a box waits where the screen does not show it");
            return;
        }
        // The same box handled again and again: the handler's presses do not answer it.
        repeats = box == last ? repeats + 1 : 0;
        last = box;
        if (repeats == 50) {
            giveUp(box, "a box is not answered by the presses made");
            return;
        }
        handled = box;
        ++count;
        this->answer(box);
        handled = nullptr;
    }

    // Fails the test and closes the box, so that the test ends.
    static void giveUp(QWidget* box, const char* why)
    {
        ADD_FAILURE() << why << ": \"" << qPrintable(boxText(box)) << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->done(QDialog::Rejected);
        else
            box->close();
    }

    std::function<void(QWidget*)> answer;
    QPointer<QWidget> handled;
    QPointer<QWidget> covered;
    int coveredTicks = 0;
    QPointer<QWidget> last;
    int repeats = 0;
    QTimer timer;
};

// Answers every box alike and keeps what they showed: questions by YES (or NO), messages by their
// Confirm, a login with the code that login gives for the box (cancelled without a login or with
// an empty code); any other modal window is closed. asked lists every text in order, a login as
// "login".
class BoxAnswers
{
public:
    using Login = std::function<QString(PasswordBox*)>;

    explicit BoxAnswers(bool yes = true, Login login = {})
        : answers([this, yes, login](QWidget* modal) {
              if (qobject_cast<ChooseBox*>(modal) || qobject_cast<WarnBox*>(modal)) {
                  (qobject_cast<ChooseBox*>(modal) ? questions : messages) << boxText(modal);
                  asked << boxText(modal);
                  EXPECT_TRUE(answerOnScreen(modal, yes));
              } else if (auto* box = qobject_cast<PasswordBox*>(modal)) {
                  ++logins;
                  asked << QStringLiteral("login");
                  const QString code = login ? login(box) : QString();
                  if (code.isEmpty())
                      EXPECT_TRUE(answerOnScreen(box, false));
                  else
                      EXPECT_TRUE(logInOnScreen(box, code));
              } else {
                  modal->close();
              }
          })
    {
    }
    QStringList asked;
    QStringList questions;
    QStringList messages;
    int logins = 0;
    int count() const { return answers.count; }

private:
    ModalAnswers answers;
};

#endif // MODALANSWERS_H
