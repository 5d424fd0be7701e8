/*
 * Picks Qt's display platform through QT_QPA_PLATFORM before the application object is made, and
 * holds back Qt's log messages while the platforms are tried. The constructor does one of three
 * things: it leaves a platform the user named alone, forces offscreen (no window meant, or no
 * screen in the environment), or sets a Wayland/X list ending in offscreen and installs
 * holdMessage. settled() runs once the application object exists and puts back the earlier
 * handler. It also unsets the variable it set, replays the held messages and, if Qt fell back off
 * screen, fills missing(). The destructor calls settled() if it never ran.
 */
#include "platform/ui/ScreenChoice.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// One logged message, with its context strings copied into owned byte arrays because it is said
// only after the log call has returned.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

QtMessageHandler g_beforeHolding = nullptr;
std::vector<HeldMessage> g_held;

void sayHeld(bool platformLines)
{
    for (const HeldMessage &m : g_held) {
        // With platformLines false, messages of the qt.qpa categories are dropped; messages of
        // every other category are still said.
        if (!platformLines && m.category.startsWith("qt.qpa"))
            continue;
        // A null byte array turns back into a null pointer, so the formatter sees a field that was
        // absent as absent rather than as empty.
        const QMessageLogContext c(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                   m.function.isNull() ? nullptr : m.function.constData(),
                                   m.category.isNull() ? nullptr : m.category.constData());
        // Held messages go to the handler installed before holding began; with none, they are
        // formatted by qFormatLogMessage and written to standard error.
        if (g_beforeHolding)
            g_beforeHolding(m.type, c, m.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, c, m.text)));
    }
    g_held.clear();
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_held.push_back({type, QByteArray(context.category), QByteArray(context.file), QByteArray(context.function),
                      context.line, text});
    // A fatal message ends the process: said at once, with what came before.
    if (type == QtFatalMsg)
        sayHeld(true);
}

const QString kWhatToDo = QStringLiteral("start the client in a desktop session, or give a command that opens no "
                                         "window (--list-users, --add-user, --set-right, --report).");

}  // namespace

ScreenChoice::ScreenChoice(const QStringList &words, bool needsScreen)
{
    const bool platformNamed =
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || std::any_of(words.cbegin(), words.cend(), [](const QString &w) {
            return w == QLatin1String("-platform") || w == QLatin1String("--platform");
        });
    if (platformNamed)
        return;
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!needsScreen || (display.isEmpty() && wayland.isEmpty())) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (needsScreen)
            m_missing = QStringLiteral("There is no screen to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set): ")
                        + kWhatToDo;
        return;
    }
    // Qt's own order on this system: Wayland first when the session names
    // it, then X; off screen only when neither starts.
    QByteArray platforms = "xcb;offscreen";
    // With WAYLAND_DISPLAY set, or a Wayland session, the list becomes "wayland;xcb;offscreen";
    // otherwise it is "xcb;offscreen".
    if (!wayland.isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland")
        platforms.prepend("wayland;");
    qputenv("QT_QPA_PLATFORM", platforms);
    m_platformSet = true;
    if (!display.isEmpty())
        m_named << QStringLiteral("the display %1 named by DISPLAY").arg(display);
    if (!wayland.isEmpty())
        m_named << QStringLiteral("the Wayland display %1 named by WAYLAND_DISPLAY").arg(wayland);
    // Messages left from an earlier holding are cleared before this one starts.
    g_held.clear();
    g_beforeHolding = qInstallMessageHandler(holdMessage);
    m_holding = true;
}

ScreenChoice::~ScreenChoice()
{
    if (m_holding)
        settled();
}

void ScreenChoice::settled()
{
    // A second call, or the destructor after an explicit call, does nothing.
    if (!m_holding)
        return;
    m_holding = false;
    qInstallMessageHandler(g_beforeHolding);
    // Programs the client starts choose their own screen.
    if (m_platformSet)
        qunsetenv("QT_QPA_PLATFORM");
    // platformName() needs the application object, which is why settled() waits for it.
    const bool offScreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    sayHeld(!offScreen);
    g_beforeHolding = nullptr;
    if (!offScreen)
        return;
    // m_named has one or two entries here, since holding only starts when DISPLAY or
    // WAYLAND_DISPLAY is non-empty.
    const QString which = m_named.size() == 1
                              ? QStringLiteral("%1 cannot be opened").arg(m_named.constFirst())
                              : QStringLiteral("neither %1 nor %2 can be opened").arg(m_named.at(0), m_named.at(1));
    m_missing = QStringLiteral("There is no screen to show it on (%1): ").arg(which) + kWhatToDo;
}

}  // namespace platform
