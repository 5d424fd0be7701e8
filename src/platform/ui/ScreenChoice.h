#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the client's windows go, settled before the application object
// exists: Qt ends the process in its own words (and SIGABRT) when no
// platform it tries can start. A command that opens no window runs off
// screen; so does a start without a screen, or whose screen cannot be
// opened (DISPLAY naming a display that is gone, WAYLAND_DISPLAY without a
// compositor): Qt's platforms are tried in Qt's own order, then off screen,
// and what they said of the failure is kept back. A platform the user
// named (QT_QPA_PLATFORM, -platform) is left to Qt.
class ScreenChoice {
public:
    // `words`: the command line as given; `needsScreen`: a window is meant.
    // Installs a message handler that holds Qt's messages until settled():
    // install any other handler before.
    ScreenChoice(const QStringList &words, bool needsScreen);
    ScreenChoice(const ScreenChoice &) = delete;
    ScreenChoice &operator=(const ScreenChoice &) = delete;
    ~ScreenChoice();

    // Once the application object exists: Qt's held messages are said
    // (a screen was found) or dropped (the start fell back off screen).
    void settled();

    // Empty when a screen is there or none is needed; otherwise why the
    // window cannot be shown, and what to do.
    QString missing() const { return m_missing; }

private:
    bool m_holding = false;
    bool m_platformSet = false;  // QT_QPA_PLATFORM is ours, to go once the application object exists
    QString m_missing;
    QStringList m_named;  // the screens the environment names, in words ("the display :97 named by DISPLAY")
};

}  // namespace platform
