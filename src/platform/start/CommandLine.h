#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The client's command line, read once, whole, with QCommandLineParser:
// every option --help lists, each with its value, as "--option VALUE" or
// "--option=VALUE"; a path's "~/" is the home folder (pathFromHome). A
// word the client does not take is refused, never passed over: an unknown
// option, an option without its value or with an empty one, an option
// given twice, a word that is no option's value, two commands at once, an
// option of a command that was not given, a path that begins with "~"
// but not "~/", or a path with a blank at either end or bytes that are not
// UTF-8 (pathTextProblem).
class CommandLine {
public:
    // What runs: the client's window, or one command without a window.
    enum class Command { Window, Report, AddUser, ListUsers, SetRight };

    // A command line that cannot be taken: one line for each word refused,
    // naming it as it was written.
    struct Refused {
        QStringList problems;
        QString text() const;
    };

    CommandLine() = default;

    // `arguments` as QCoreApplication::arguments() gives them: the program's
    // name first, Qt's own options (-style, -platform, -display, ...) taken
    // out already by the application object where they apply. Throws
    // Refused. A line that asks for help is taken whatever else it holds.
    static CommandLine parse(const QStringList &arguments);

    // Read from the words as typed, before the application object exists:
    // whether the line asks for help (--help, -h), and whether it runs a
    // command that opens no window (--report, --add-user, --list-users,
    // --set-right), which needs no screen.
    static bool asksForHelp(const QStringList &arguments);
    static bool runsWithoutWindow(const QStringList &arguments);
    // The text --help prints: every option the parser takes.
    static QString helpText();

    bool helpAsked() const { return m_help; }
    Command command() const { return m_command; }
    // Whether an option ("--db-port") was given, and its value (empty when
    // not given); values() gives a repeated option's values in their order
    // (--param).
    bool isSet(const QString &option) const;
    QString value(const QString &option) const;
    QStringList values(const QString &option) const;
    // The words after --set-right's code ("release", "on").
    QStringList commandWords() const { return m_commandWords; }

private:
    bool m_help = false;
    Command m_command = Command::Window;
    QHash<QString, QStringList> m_values;  // by the option's name as written in --help ("--db-port")
    QSet<QString> m_flags;
    QStringList m_commandWords;
};

// The text of a box that lists a refusal's `lines` under `head`: no more
// than kBoxLines of them, then how many more there are and where the whole
// list is (`whole`: "on standard error"), so that the box and its button
// fit the smallest screen the clinic uses (1366x768).
constexpr int kBoxLines = 8;
QString boxListText(const QString &head, const QStringList &lines, const QString &whole);

// A path as a user writes it, made whole where it starts from the home
// folder: "~" alone and "~/" at its start stand for the home folder, as a
// shell reads them at the start of a word (which it does not after "=", nor
// do desktop files or service units). None for a path that begins with "~"
// otherwise ("~clinic", "~nurse/data"): no folder the client could tell is
// meant (pathFromHomeRefused() says why). Any other path is as written.
std::optional<QString> pathFromHome(const QString &path);
// What a refusal of such a path says after naming it.
QString pathFromHomeRefused();
// Why a path a start takes (the command line, the environment, the
// settings file; HOME and the XDG folders too) names another file or folder
// than the one meant, to follow its name: it begins or ends with a blank
// (a name copied with the blank after it; a no-break space too), holds an
// invisible character (a zero-width space) or a control character, or
// holds bytes that are not UTF-8, the system's encoding of names (a name
// written in Latin-1: Qt reads each such byte as U+FFFD, and the path as
// another). Empty when none.
QString pathTextProblem(const QString &path);
// The path in double quotes, for a refusal that must show its blanks
// (printable: a control character as its code).
QString quotedPath(const QString &path);

// Text from the command line, the environment or a file as a message
// prints it: a control character (an escape, a bell, a carriage return) as
// its code, never raw, where it would move the terminal's cursor, set its
// title or hide what is printed before it.
QString printable(const QString &text);
// Whether a value or key may hold a secret: one holding "=", ";", ":" or
// "@" is no value of the client's but, most often, a connection string or
// a URL pasted whole ("host=db password=...", "postgresql://user:pw@db").
// A message names where it came from, never the text.
bool mayHoldSecret(const QString &text);
// How a message names a setting given as `name` with `value`, joined by
// `joint` ("=" in a file or the environment, " " on the command line):
// name, joint and the value printable, or the name alone where the value
// may hold a secret (the value is then hidden in every later message too:
// hideInMessages).
QString settingAsWritten(const QString &name, const QString &value, const QString &joint = QStringLiteral("="));
// Why a value is not shown, behind "it" or "one": it holds "=", ";", ":"
// or "@" and may hold a password.
QString mayHoldSecretReason();

// A value a start took that is not shown (mayHoldSecret) is not shown in
// any text that follows either: the driver and the server quote a host, a
// user, a database or a certificate's path whole in their own words
// ("password authentication failed for user \"...\""). hideInMessages()
// keeps such a value (an empty one is passed over); shownText() is what
// every text on standard error and in a box passes through on its way out.
void hideInMessages(const QString &value);
// `text` as the client shows it: each hidden value, and the start of one
// as the server keeps a long name (its first 63 bytes), as "(not shown: it
// may hold a password)"; then every control character but the line end
// ("\n", "\r\n") and the tab as its code (printable), so that no text from
// outside (the driver, the server, a file, the environment) moves the
// terminal's cursor, sets its title or writes its clipboard.
QString shownText(const QString &text);
// The words that stand for a hidden value.
QString notShownWords();

// Bytes from the command line or the environment as the client reads a
// path or a value in them: UTF-8 (the system's encoding of names), a
// byte-order mark at the start kept, where Qt's own decoding drops it
// without a word and the path would be taken for another.
QString textOfBytes(const QByteArray &bytes);
// The variable `name` of the environment so (empty when it is not set).
QString environmentText(const char *name);

// Whether a value given as a file or folder reads as a connection string
// instead: a URL ("postgresql://user:pw@db/name") or key=value pairs
// ("host=db password=..."), pasted where a path belongs. It is refused
// without being shown.
bool readsAsConnectionString(const QString &text);

// How far apart two names are (letters put in, left out, changed or swapped),
// for "did you mean" in the refusals of a mistyped name.
int spellingDistance(const QString &a, const QString &b);
// The name of `known` a mistyped `name` most likely meant: the one it differs
// from only in case, or by a letter or two; empty when none is near.
QString likelyMeant(const QString &name, const QStringList &known);

}  // namespace platform
