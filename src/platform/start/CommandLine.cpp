/*
 * Parses the client's command line against the option table kOptions and checks it. Unknown
 * options, missing or stray values, repeated options, commands given together, options given
 * without their command and stray words each add one message to a list, which is thrown as Refused
 * at the end so that all of them show at once; otherwise the CommandLine holds the flags, the
 * values and the chosen command. Path values are checked by pathTextProblem and have "~/"
 * expanded. A text that may hold a password is passed to hideInMessages, a shared mutex-guarded
 * list that shownText uses to mask it in any later message. helpText builds --help from the same
 * table, so the table's order also sets the help's order and sections.
 */
#include "platform/start/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Why a text is not shown (mayHoldSecret), behind "it" or "one".
const QString kMayHoldSecret = QStringLiteral("holds \"=\", \";\", \":\" or \"@\" and may hold a password");

// Where an option belongs: to every run (the database link), to the
// client's window, or to one command.
enum class Belongs { Everywhere, Window, Report, AddUser, ListUsers, SetRight };

// One row of kOptions. parse and helpText both read this table; commandOption expects exactly one
// row with command set for each of Report, AddUser, ListUsers and SetRight.
struct Option {
    const char *name;       // without the dashes
    const char *alias;      // another name, or nullptr
    const char *valueName;  // nullptr: the option takes no value
    Belongs belongs;
    bool command;     // the option is the command it belongs to
    bool repeats;     // given again, each value is kept, in order
    bool mayBeEmpty;  // an empty value is a value ("--param=")
    const char *section;
    const char *usage;  // as --help shows it
    const char *description;
};

// The help headings. helpText compares section pointers, not their text, so rows share a heading
// only by pointing at the same one of these constants.
const char *const kDatabase = "Database (else the [database] group of the settings file, or OSTREVANIC_DB_*):";
const char *const kStarting = "Starting:";
const char *const kUsers = "Users (no window):";
const char *const kReports = "Reports (no window):";

// Order matters: optionNamed returns the first row that matches, the commands list of parse
// follows this order, and --help prints the rows in it, starting a heading wherever the section
// pointer changes.
const Option kOptions[] = {
    {"data", nullptr, "DIR", Belongs::Everywhere, false, false, false, kDatabase, "--data DIR",
     "folder of the embedded database files"},
    {"db-backend", nullptr, "BACKEND", Belongs::Everywhere, false, false, false, kDatabase, "--db-backend sqlite|postgres",
     "this workstation's embedded database, or a\nPostgreSQL server"},
    {"db-host", nullptr, "HOST", Belongs::Everywhere, false, false, false, kDatabase, "--db-host HOST",
     "the server (alone, it means --db-backend postgres)"},
    {"db-port", nullptr, "PORT", Belongs::Everywhere, false, false, false, kDatabase, "--db-port PORT",
     "the server's port, 1 to 65535 (5432 when not\ngiven)"},
    {"db-name", nullptr, "NAME", Belongs::Everywhere, false, false, false, kDatabase, "--db-name NAME",
     "the database on the server (ostrevanic when\nnot given)"},
    {"db-user", nullptr, "USER", Belongs::Everywhere, false, false, false, kDatabase, "--db-user USER",
     "the role the client logs in to the server as"},
    {"db-password-file", nullptr, "FILE", Belongs::Everywhere, false, false, false, kDatabase, "--db-password-file FILE",
     "PostgreSQL password (else OSTREVANIC_DB_PASSWORD\nor a prompt): one line, readable by its owner only"},
    {"db-sslmode", nullptr, "MODE", Belongs::Everywhere, false, false, false, kDatabase, "--db-sslmode MODE",
     "the link's encryption: disable, allow, prefer,\nrequire, verify-ca or verify-full"},
    {"db-sslrootcert", nullptr, "FILE", Belongs::Everywhere, false, false, false, kDatabase, "--db-sslrootcert FILE",
     "the certificate authority that signed the\nserver's certificate"},
    {"db-timezone", nullptr, "ZONE", Belongs::Everywhere, false, false, false, kDatabase, "--db-timezone ZONE",
     "the clinic's time zone (Asia/Manila), when it\nis not the workstation's own"},

    {"user", nullptr, "CODE", Belongs::Window, false, false, false, kStarting, "--user CODE",
     "log in as CODE, the password read from standard\ninput, without the login dialog"},
    {"quit-when-shown", nullptr, nullptr, Belongs::Window, false, false, false, kStarting, "--quit-when-shown",
     "end once the main window is up (start-up checks)"},

    {"add-user", nullptr, "CODE", Belongs::AddUser, true, false, false, kUsers, "--add-user CODE",
     "add a user of the department; the password is\nasked twice (one line of standard input in a\nscript)"},
    {"name", nullptr, "NAME", Belongs::AddUser, false, false, false, kUsers, "--name \"LAST, FIRST\"",
     "the new user's name (else asked at a terminal)"},
    {"release-right", nullptr, nullptr, Belongs::AddUser, false, false, false, kUsers, "--release-right",
     "the new user may release results (the\ndepartment's first user may anyway)"},
    {"list-users", nullptr, nullptr, Belongs::ListUsers, true, false, false, kUsers, "--list-users",
     "every user with name, status and release right"},
    {"set-right", nullptr, "CODE", Belongs::SetRight, true, false, false, kUsers, "--set-right CODE release on|off",
     "give or take the right to release results"},

    {"report", nullptr, "NAME.rpt", Belongs::Report, true, false, false, kReports, "--report NAME.rpt",
     "render a report template"},
    {"param", nullptr, "VALUE", Belongs::Report, false, true, true, kReports, "--param VALUE",
     "the report's next parameter (again for each,\nin their order)"},
    {"database", nullptr, "NAME", Belongs::Report, false, false, false, kReports, "--database NAME",
     "the database it reads (else the one its\ntemplate names)"},
    {"pdf", nullptr, "OUT.pdf", Belongs::Report, false, false, false, kReports, "--pdf OUT.pdf", "save it as PDF"},
    {"text", nullptr, "OUT.txt|-", Belongs::Report, false, false, false, kReports, "--text OUT.txt|-",
     "save its text (\"-\": standard output)"},

    {"help", "h", nullptr, Belongs::Everywhere, false, false, false, nullptr, "-h, --help", "show this text and end"},
};

// A linear scan by name or alias, so "h" finds the help row; an empty name matches no row and
// gives nullptr.
const Option *optionNamed(const QString &name)
{
    for (const Option &o : kOptions)
        if (name == QLatin1String(o.name) || (o.alias && name == QLatin1String(o.alias)))
            return &o;
    return nullptr;
}

// The key CommandLine stores an option under, so a caller asks isSet("--data"), never "data".
QString dashed(const Option &o)
{
    return QStringLiteral("--") + QLatin1String(o.name);
}

// Everywhere and Window fall through to Window, which is also the command when no command option
// is given.
CommandLine::Command commandOf(Belongs b)
{
    switch (b) {
    case Belongs::Report:
        return CommandLine::Command::Report;
    case Belongs::AddUser:
        return CommandLine::Command::AddUser;
    case Belongs::ListUsers:
        return CommandLine::Command::ListUsers;
    case Belongs::SetRight:
        return CommandLine::Command::SetRight;
    default:
        return CommandLine::Command::Window;
    }
}

// Only reached with a Belongs that has a command row; parse calls it only after ruling out
// Everywhere and Window.
const Option &commandOption(Belongs b)
{
    for (const Option &o : kOptions)
        if (o.command && o.belongs == b)
            return o;
    Q_UNREACHABLE();
}

// The option a word names, as the parser reads it: "--db-port=5" and
// "-db-port" name "db-port"; a word that is no option names none.
QString optionNameOf(const QString &word)
{
    // A single "-", the end marker "--" and any word not starting with "-" name no option. For
    // example "--db-port=5" loses its two dashes, giving "db-port=5", and the part before "=" is
    // "db-port"; "-h" gives "h".
    if (word.size() < 2 || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("--"))
        return {};
    const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

// The first word that names `name`, as written, without its "=value".
QString writtenAs(const QStringList &words, const QString &name)
{
    // For example "-data=/x" gives "-data". When no word names it, as when help was given as "-h"
    // and asked for as "help", it falls back to "--" and the name.
    for (const QString &w : words)
        if (optionNameOf(w) == name)
            return w.section(QLatin1Char('='), 0, 0);
    return QStringLiteral("--") + name;
}

// The options whose value is a path: "~/" at its start is the home folder.
bool takesPath(const Option &o)
{
    // Chosen by the value name, so --data, --db-password-file, --db-sslrootcert, --pdf and --text
    // count as paths, while --report (NAME.rpt) does not.
    static const char *const kPathValues[] = {"DIR", "FILE", "OUT.pdf", "OUT.txt|-"};
    return o.valueName && std::any_of(std::begin(kPathValues), std::end(kPathValues), [&](const char *v) {
        return QLatin1String(o.valueName) == QLatin1String(v);
    });
}

// Only the main names with their dashes, not the aliases: the candidates likelyMeant picks from.
QStringList knownNames()
{
    QStringList names;
    for (const Option &o : kOptions)
        names << dashed(o);
    return names;
}

}  // namespace

// One message per line, in the order parse found them.
QString CommandLine::Refused::text() const
{
    return problems.join(QLatin1Char('\n'));
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    // parse() rather than process(), so a bad line does not end the program: parsing goes on to
    // collect every message. No option has a description here because helpText writes the help
    // itself.
    QCommandLineParser parser;
    // "-data" reads as "--data", as Qt takes "-style" and "--style" alike;
    // a word of single letters is not split into options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &o : kOptions) {
        // The alias comes first in the list, but isSet and values work with either name.
        QStringList names{QLatin1String(o.name)};
        if (o.alias)
            names.prepend(QLatin1String(o.alias));
        parser.addOption(o.valueName ? QCommandLineOption(names, QString(), QLatin1String(o.valueName))
                                     : QCommandLineOption(names));
    }
    // False on an unknown option, an option lacking its value or a flag given "=value"; the
    // specific messages below are worked out from the words themselves.
    const bool parsed = parser.parse(arguments);
    CommandLine line;
    // Help wins over everything else: even an unknown option is not reported when --help or -h is
    // given.
    line.m_help = parser.isSet(QStringLiteral("help"));
    if (line.m_help)
        return line;

    // The program's own name, the first argument, is never an option.
    const QStringList words = arguments.mid(1);
    QStringList problems;
    const QStringList unknown = parser.unknownOptionNames();
    for (const QString &name : unknown) {
        // The first word that names the unknown option, so that it is quoted as it was typed.
        const auto word = std::find_if(words.cbegin(), words.cend(), [&](const QString &w) { return optionNameOf(w) == name; });
        // Named as written, without the value after its "=" (a password
        // given to a mistyped --db-password-file=...); a URL pasted as an
        // option ("--postgresql://...") is not named at all.
        const QString written = word != words.cend() ? word->section(QLatin1Char('='), 0, 0) : QStringLiteral("--") + name;
        // Whatever follows the "=" is hidden whether or not it looks secret, since a mistyped
        // option may carry a password. For example "--db-pasword-file=s3cret" hides "s3cret".
        if (word != words.cend() && word->contains(QLatin1Char('=')))
            hideInMessages(word->section(QLatin1Char('='), 1));
        QString said;
        if (mayHoldSecret(written)) {
            hideInMessages(written);
            said = QStringLiteral("An option on the command line (not shown: it %1) is not one the client knows")
                       .arg(kMayHoldSecret);
        } else {
            said = QStringLiteral("The option %1 on the command line is not one the client knows").arg(printable(written));
            // For example "--db-prot" is nine characters long, so distance 2 is allowed, and the
            // swapped letters give "--db-port" at distance 1.
            if (const QString meant = likelyMeant(QStringLiteral("--") + name, knownNames()); !meant.isEmpty())
                said += QStringLiteral(" (did you mean %1?)").arg(meant);
        }
        problems << said + QLatin1Char('.');
    }
    if (!parsed) {
        // The parser takes the word after an option as its value, whatever
        // it is: only the last word can lack one.
        const int before = problems.size();
        // words.value() returns an empty string when there are no words, and an empty word names
        // no option.
        const QString last = words.value(words.size() - 1);
        if (const Option *o = optionNamed(optionNameOf(last)); o && o->valueName && !last.contains(QLatin1Char('=')))
            problems << QStringLiteral("The option %1 on the command line is its last word, without the value it needs "
                                       "(%2).")
                            .arg(last, QLatin1String(o->usage));
        // A flag written with a value, as "--release-right=yes"; settingAsWritten hides the value
        // when it may hold a secret.
        for (const QString &w : words)
            if (const Option *o = optionNamed(optionNameOf(w)); o && !o->valueName && w.contains(QLatin1Char('=')))
                problems << QStringLiteral("The option %1 on the command line takes no value (%2).")
                                .arg(printable(w.section(QLatin1Char('='), 0, 0)),
                                     settingAsWritten(w.section(QLatin1Char('='), 0, 0), w.section(QLatin1Char('='), 1)));
        // The parser's own wording is used only when no message above explains the failure and no
        // unknown option was reported already.
        if (problems.size() == before && unknown.isEmpty())
            problems << parser.errorText();
    }

    // Each set option is stored under its dashed name: a flag in m_flags, a value option with all
    // its values in m_values.
    for (const Option &o : kOptions) {
        const QString name = QLatin1String(o.name);
        if (!parser.isSet(name))
            continue;
        // As typed, e.g. "-data", with control characters made visible.
        const QString written = printable(writtenAs(words, name));
        if (!o.valueName) {
            line.m_flags.insert(dashed(o));
            continue;
        }
        const QStringList values = parser.values(name);
        // For example "--db-port 5 --db-port 6" gives "given 2 times (5, 6)". The values are still
        // stored below; the message makes parse throw anyway.
        if (values.size() > 1 && !o.repeats) {
            const bool hidden = std::any_of(values.cbegin(), values.cend(), mayHoldSecret);
            for (const QString &v : values)
                if (mayHoldSecret(v))
                    hideInMessages(v);
            problems << QStringLiteral("The option %1 is given %2 times on the command line (%3): give it once.")
                            .arg(written)
                            .arg(values.size())
                            .arg(hidden ? QStringLiteral("its values not shown: one ") + kMayHoldSecret
                                        : printable(values.join(QStringLiteral(", "))));
        }
        // taken gets the expanded paths, while values keeps the raw text for the checks that
        // follow. For an option that takes no path, the loop leaves at its first value.
        QStringList taken = values;
        for (QString &v : taken) {
            if (!takesPath(o))
                break;
            // Named with its value where the value may be shown.
            const QString named = mayHoldSecret(v) ? settingAsWritten(written, v) : written + QLatin1Char(' ') + quotedPath(v);
            // The text is checked first; only a path without such a problem is expanded, and
            // pathFromHome returns nullopt only for a "~name" start.
            if (const QString problem = pathTextProblem(v); !problem.isEmpty())
                problems << QStringLiteral("The option %1 on the command line %2").arg(named, problem);
            else if (const auto path = pathFromHome(v))
                v = *path;
            else
                problems << QStringLiteral("The option %1 on the command line %2")
                                .arg(mayHoldSecret(v) ? named : written + QLatin1Char(' ') + printable(v), pathFromHomeRefused());
        }
        // Checks the raw values. --param alone may be empty. A value starting with "--" shows that
        // the parser took the next option as the value, as in "--data --db-host x", where --data
        // gets "--db-host".
        for (const QString &v : values) {
            if (v.isEmpty() && !o.mayBeEmpty)
                problems << QStringLiteral("The option %1 on the command line has an empty value: give it one (%2), "
                                           "or leave it out.")
                                .arg(written, QLatin1String(o.usage));
            else if (v.startsWith(QLatin1String("--")))
                problems << QStringLiteral("The option %1 on the command line is followed by %2, an option, where its "
                                           "value belongs (%3).")
                                .arg(written,
                                     mayHoldSecret(v) ? QStringLiteral("a word not shown (it %1)").arg(kMayHoldSecret)
                                                      : printable(v),
                                     QLatin1String(o.usage));
        }
        // Stored even when messages were added; parse throws before returning the line in that
        // case.
        line.m_values.insert(dashed(o), taken);
    }

    // One command at a time, and each command's options with it alone.
    QList<const Option *> commands;
    // Commands in table order, so the first one named in the messages below is the earlier row.
    for (const Option &o : kOptions)
        if (o.command && parser.isSet(QLatin1String(o.name)))
            commands << &o;
    // When two commands clash, the checks of the options that go with them are skipped.
    if (commands.size() > 1) {
        QStringList named;
        for (const Option *o : commands)
            named << writtenAs(words, QLatin1String(o->name));
        problems << QStringLiteral("The commands %1 on the command line cannot go together: give one at a time.")
                        .arg(named.join(QStringLiteral(" and ")));
    } else {
        if (commands.size() == 1)
            line.m_command = commandOf(commands.first()->belongs);
        for (const Option &o : kOptions) {
            // Options for every run go with anything; the commands themselves were handled above.
            if (o.command || o.belongs == Belongs::Everywhere || !parser.isSet(QLatin1String(o.name)))
                continue;
            const QString written = writtenAs(words, QLatin1String(o.name));
            // For example "--report a.rpt --user X": --user is for the window, which --report does
            // not open.
            if (o.belongs == Belongs::Window && !commands.isEmpty())
                problems << QStringLiteral("The option %1 on the command line is for the client's window, which %2 does "
                                           "not open.")
                                .arg(written, writtenAs(words, QLatin1String(commands.first()->name)));
            else if (o.belongs != Belongs::Window
                     && (commands.isEmpty() || commands.first()->belongs != o.belongs))
                problems << QStringLiteral("The option %1 on the command line goes with %2, which is not given.")
                                .arg(written, dashed(commandOption(o.belongs)));
        }
    }

    // Only --set-right takes plain words (CODE release on|off); its checking is left to the code
    // that runs it.
    const QStringList positional = parser.positionalArguments();
    if (line.m_command == Command::SetRight)
        line.m_commandWords = positional;
    else if (unknown.isEmpty())  // a word after an unknown option was meant as its value
        for (const QString &word : positional)
            problems << (mayHoldSecret(word)
                             ? (hideInMessages(word),
                                QStringLiteral("A word on the command line (not shown: it %1) is neither an option nor the value "
                                               "of one.")
                                    .arg(kMayHoldSecret))
                             : QStringLiteral("The word \"%1\" on the command line is neither an option nor the value of one.")
                                   .arg(printable(word)));

    // Every message found is thrown together, so one run reports all of them.
    if (!problems.isEmpty())
        throw Refused{problems};
    return line;
}

// A plain word check without the parser: only exactly "--help" or "-h" count, not "-help" or
// "--help=x".
bool CommandLine::asksForHelp(const QStringList &arguments)
{
    const QStringList words = arguments.mid(1);
    return words.contains(QStringLiteral("--help")) || words.contains(QStringLiteral("-h"));
}

// True when any word names a command option, even "-report" or "--report=x", and even when parse
// would refuse the line.
bool CommandLine::runsWithoutWindow(const QStringList &arguments)
{
    const QStringList words = arguments.mid(1);
    return std::any_of(words.cbegin(), words.cend(), [](const QString &w) {
        const Option *o = optionNamed(optionNameOf(w));
        return o && o->command;
    });
}

// Usages shorter than kColumn are padded so descriptions start at column 29; a longer one, as "
// --set-right CODE release on|off" (33 characters), puts its description on the next line,
// indented 29. A description's own line breaks are indented the same.
QString CommandLine::helpText()
{
    QString text = QStringLiteral(
        "Usage: ostrevanic [OPTION]...\n"
        "Ostrevanic Medicine, the occupational-medicine client. Without options it\n"
        "asks for the login and opens the main window. An option's value follows it\n"
        "as the next word or after \"=\" (--data DIR, --data=DIR). Qt's own options\n"
        "(-style, -platform, ...) are taken where they apply.\n");
    constexpr int kColumn = 29;
    // The empty string differs from every heading pointer, nullptr included, so the first row
    // always starts a section.
    const char *section = "";
    for (const Option &o : kOptions) {
        if (o.section != section) {
            section = o.section;
            text += QLatin1Char('\n');
            // The help row has no section: a blank line, with no heading.
            if (section)
                text += QLatin1String(section) + QLatin1Char('\n');
        }
        QString usage = QStringLiteral("  ") + QLatin1String(o.usage);
        const QStringList description = QString::fromLatin1(o.description).split(QLatin1Char('\n'));
        if (usage.size() < kColumn)
            usage = usage.leftJustified(kColumn);
        else
            usage += QLatin1Char('\n') + QString(kColumn, QLatin1Char(' '));
        text += usage + description.join(QLatin1Char('\n') + QString(kColumn, QLatin1Char(' '))) + QLatin1Char('\n');
    }
    return text;
}

// Asked by the dashed name, "--data"; a flag and a value option answer the same way.
bool CommandLine::isSet(const QString &option) const
{
    return m_flags.contains(option) || m_values.contains(option);
}

QString CommandLine::value(const QString &option) const
{
    // The first value, or an empty string when the option is absent.
    return m_values.value(option).value(0);
}

QStringList CommandLine::values(const QString &option) const
{
    return m_values.value(option);
}

// At most kBoxLines lines are shown; when there are more, a last line counts the rest and names
// where the whole list is, e.g. "... and 3 more (the whole list is X)." for three more lines than
// kBoxLines.
QString boxListText(const QString &head, const QStringList &lines, const QString &whole)
{
    QStringList shown = lines.mid(0, kBoxLines);
    if (lines.size() > kBoxLines)
        shown << QStringLiteral("... and %1 more (the whole list is %2).").arg(lines.size() - kBoxLines).arg(whole);
    return head + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
}

// "~" gives the home folder, and "~/a" gives the home folder with "/a" added. Any other "~" start,
// as "~user", gives nullopt, and pathFromHomeRefused explains it. Every other path, the empty one
// too, comes back unchanged.
std::optional<QString> pathFromHome(const QString &path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    if (path.startsWith(QLatin1Char('~')))
        return std::nullopt;
    return path;
}

QString pathFromHomeRefused()
{
    return QStringLiteral("begins with \"~\" but not with \"~/\": only \"~/\" at the start of a path stands for the "
                          "home folder. Give the path from / or from the home folder (~/...); a file or folder whose "
                          "name begins with \"~\" as ./~...");
}

namespace {

// How a message names a character no one sees: its code point, and what it
// is where it is a known one.
QString characterName(QChar c)
{
    // Four hex digits at least, upper case: 0xA0 gives "U+00A0", named "a no-break space, U+00A0".
    const QString code = QStringLiteral("U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    switch (c.unicode()) {
    case 0x00A0:
        return QStringLiteral("a no-break space, ") + code;
    case 0x200B:
        return QStringLiteral("a zero-width space, ") + code;
    case 0xFEFF:
        return QStringLiteral("a byte-order mark, ") + code;
    default:
        return code;
    }
}

}  // namespace

// The checks run in order and the first that applies is the message: a U+FFFD from bytes that are
// not UTF-8, a blank at either end, an invisible format character, and a control character. An
// empty path passes all of them and gives an empty string.
QString pathTextProblem(const QString &path)
{
    if (path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("holds bytes that are not UTF-8, the system's encoding of names (shown as \uFFFD), as a "
                              "name written in Latin-1 has them: the client would take it for another name. Give the "
                              "path in UTF-8.");
    const bool begins = !path.isEmpty() && path.front().isSpace();
    const bool ends = !path.isEmpty() && path.back().isSpace();
    if (begins || ends) {
        QString kinds;
        // Only blanks beyond ASCII are named, each once. For example a path starting with a
        // no-break space and ending with a plain space gives "begins and ends with a blank (a
        // no-break space, U+00A0)". A tab at an end counts as a blank here, not as a control
        // character.
        for (const QChar c : {begins ? path.front() : QChar(), ends ? path.back() : QChar()})
            if (!c.isNull() && c.unicode() > 0x7F && !kinds.contains(characterName(c)))
                kinds += (kinds.isEmpty() ? QStringLiteral(" (") : QStringLiteral(", ")) + characterName(c);
        if (!kinds.isEmpty())
            kinds += QLatin1Char(')');
        return QStringLiteral("%1 with a blank%2: a blank there is most often copied with the name by mistake, and would "
                              "name another file or folder than the one meant. Give the path without it.")
            .arg(begins && ends ? QStringLiteral("begins and ends") : begins ? QStringLiteral("begins") : QStringLiteral("ends"),
                 kinds);
    }
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Format)
            return QStringLiteral("holds an invisible character (%1), most often copied with the name by mistake: it "
                                  "would name another file or folder than the one meant. Give the path without it.")
                .arg(characterName(c));
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("holds a control character (%1), which no name the client is meant to take holds. "
                                  "Give the path without it.")
                .arg(printable(QString(c)));
    }
    return {};
}

QString quotedPath(const QString &path)
{
    return QLatin1Char('"') + printable(path) + QLatin1Char('"');
}

// Tab, CR and LF become "\t", "\r" and "\n"; any other control character becomes lower-case hex
// with at least two digits, so U+001B gives "\x1b"; every other character is kept.
QString printable(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString mayHoldSecretReason()
{
    return kMayHoldSecret;
}

QString notShownWords()
{
    return QStringLiteral("(not shown: it may hold a password)");
}

namespace {

// The values hidden so far, with the forms a message may quote them in.
struct HiddenValues {
    QMutex lock;
    QStringList forms;  // longest first
};

HiddenValues &hiddenValues()
{
    // Built on first use; a local static is initialised once even with several threads.
    static HiddenValues hidden;
    return hidden;
}

// The first `bytes` bytes of `text` in UTF-8, cut where a character ends:
// what the server keeps of a user's or a database's name (NAMEDATALEN - 1).
QString utf8Start(const QString &text, int bytes)
{
    // A surrogate pair is measured and kept as one character. For example, with 63 bytes, 62 "a"
    // and then "é" (2 bytes) would make 64, so the result is the 62 "a".
    QString start;
    int size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString c = text.mid(i, pair ? 2 : 1);
        size += int(c.toUtf8().size());
        if (size > bytes)
            break;
        start += c;
        i += pair ? 1 : 0;
    }
    return start;
}

// Stands for a hidden value while the others are masked, so that a value
// found in the words put in for another is not masked again.
constexpr QChar kMasked(0xE000);

// Applies the forms in the order given, which is longest first as the shared list keeps them.
QString masked(QString text, const QStringList &forms)
{
    for (const QString &form : forms)
        text.replace(form, QString(kMasked));
    return text;
}

}  // namespace

// Registers the value as typed, its printable form, its first 63 UTF-8 bytes when longer (the
// server keeps only that much of a name, so its messages quote that much) and each comma-separated
// part that may hold a secret. Empty values and values holding kMasked are ignored, and duplicates
// are not added again.
void hideInMessages(const QString &value)
{
    if (value.isEmpty() || value.contains(kMasked))
        return;
    constexpr int kServerNameBytes = 63;
    QStringList forms{value, printable(value)};
    if (value.toUtf8().size() > kServerNameBytes)
        forms << utf8Start(value, kServerNameBytes);
    // libpq reads a host, a port or a name list apart at its commas and
    // names the one it failed on.
    for (const QString &part : value.split(QLatin1Char(',')))
        if (part != value && mayHoldSecret(part))
            forms << part;
    HiddenValues &hidden = hiddenValues();
    QMutexLocker locker(&hidden.lock);
    for (const QString &form : forms)
        if (!form.isEmpty() && !hidden.forms.contains(form))
            hidden.forms << form;
    // Stable, so forms of equal length keep the order they were added in.
    std::stable_sort(hidden.forms.begin(), hidden.forms.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

// For example, with "p@ss" hidden, "login p@ss failed" becomes "login (not shown: it may hold a
// password) failed".
QString shownText(const QString &text)
{
    HiddenValues &hidden = hiddenValues();
    QStringList forms;
    {
        QMutexLocker locker(&hidden.lock);
        forms = hidden.forms;
    }
    // Raw first, then in the codes a text already made printable holds.
    // A line end (the windows' messages end their lines with "\r\n") and a
    // tab are the text's layout; any other control character, a carriage
    // return alone too (it would write the rest of the line over its
    // start), shows as its code.
    QString shown;
    // The forms are copied under the lock, so masking runs without holding it.
    const QString raw = masked(text, forms);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        const bool lineEnd = c == QLatin1Char('\n') || (c == QLatin1Char('\r') && i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('\n'));
        shown += lineEnd || c == QLatin1Char('\t') ? QString(c) : printable(QString(c));
    }
    // The second pass finds a hidden value that shows only in its printable form, as "a\tb"
    // written with escapes; kMasked is private-use, not a control character, so printable leaves
    // it for this last replace.
    return masked(shown, forms).replace(kMasked, notShownWords());
}

// Bytes that are not UTF-8 become U+FFFD, which pathTextProblem reports. With ConvertInitialBom a
// leading byte-order mark is kept as U+FEFF rather than skipped, and pathTextProblem names it.
QString textOfBytes(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

// qgetenv gives empty bytes for an unset variable, so unset and empty both give an empty string.
QString environmentText(const char *name)
{
    return textOfBytes(qgetenv(name));
}

bool readsAsConnectionString(const QString &text)
{
    static const QRegularExpression url(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression pairs(QStringLiteral("(^|\\s)[A-Za-z_]+\\s*=\\s*\\S"));
    return text.contains(url) || text.contains(pairs);
}

// Any "=", ";", ":" or "@" counts: "user@host" may hold a secret, "/home/a" may not.
bool mayHoldSecret(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('=') || c == QLatin1Char(';') || c == QLatin1Char(':') || c == QLatin1Char('@');
    });
}

// A value that may hold a secret is registered and left out, and only the name is shown; otherwise
// the name, the joint and the value, each made printable.
QString settingAsWritten(const QString &name, const QString &value, const QString &joint)
{
    if (mayHoldSecret(value)) {
        hideInMessages(value);
        return QStringLiteral("%1 (its value not shown: it %2)").arg(printable(name), kMayHoldSecret);
    }
    return printable(name) + joint + printable(value);
}

// A full (n+1)×(m+1) table, so the cost grows with the product of the lengths. For example
// "--db-prot" and "--db-port" differ by two neighbours swapped: distance 1, where plain edit
// distance gives 2.
int spellingDistance(const QString &a, const QString &b)
{
    // Optimal string alignment: a swap of two neighbours counts once.
    const int n = int(a.size()), m = int(b.size());
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (int i = 0; i <= n; ++i)
        d[i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][j] = j;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

// Both names are compared in lower case. A name up to 6 characters long (dashes included) allows
// distance 1, a longer one 2. The first candidate within the limit is kept, and a later one
// replaces it only when strictly nearer; "--hlp" gives "--help" at distance 1, and an empty result
// means none is near enough.
QString likelyMeant(const QString &name, const QStringList &known)
{
    const QString lower = name.toLower();
    int nearest = lower.size() <= 6 ? 1 : 2;  // a short name is near too many others
    QString meant;
    for (const QString &k : known)
        if (const int distance = spellingDistance(lower, k.toLower()); distance <= nearest && (meant.isEmpty() || distance < nearest)) {
            meant = k;
            nearest = distance;
        }
    return meant;
}

}  // namespace platform
