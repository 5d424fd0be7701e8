#pragma once

#include <QApplication>
#include <QPointer>

namespace platform {

// The client's application object. It sees every mouse press and shortcut
// before Qt moves the focus for it, so a window's leaving check can refuse
// the move and the click or key that caused it (Form::setLeavingCheck).
// The client, the tests and the benchmarks all run on it. An exception that
// escapes a handler ends here: it is told, and no window is lost. Every box
// whose read-only state changes gets its look (fields::showLockedLook).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    bool deliver(QObject *receiver, QEvent *event);
    QPointer<QWidget> m_refusedPressIn;  // the window whose refused press still owes its release
};

}  // namespace platform
