#include "platform/db/TimeZones.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

namespace platform::zones {

namespace {

// Where the C library and Qt find the zone database's files.
const QString kZoneFolder = QStringLiteral("/usr/share/zoneinfo");
constexpr qint64 kZoneFileLimit = 1 << 20;  // the largest holds a few kibibytes

// A file of the zone database as the parts the clock depends on.
struct ZoneFile {
    bool valid = false;       // begins as one ("TZif") and is whole
    bool leapSeconds = false; // counts leap seconds (the zone folder's right/)
    quint32 transitions = 0;  // changes of offset or season written out (its history)
    QByteArray rule;          // the POSIX rule after the last transition
};

quint32 count(const QByteArray &data, qsizetype header, int index)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + header + 20 + 4 * index);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The length of a data block after its header: transitions of `timeSize`
// bytes and their types, the types, their abbreviations, the leap seconds
// and the standard and UT flags.
qint64 blockLength(const QByteArray &data, qsizetype header, int timeSize)
{
    const qint64 isUt = count(data, header, 0), isStd = count(data, header, 1), leaps = count(data, header, 2),
                 times = count(data, header, 3), types = count(data, header, 4), chars = count(data, header, 5);
    return times * timeSize + times + types * 6 + chars + leaps * (timeSize + 4) + isStd + isUt;
}

ZoneFile readZoneFile(const QString &path)
{
    ZoneFile z;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kZoneFileLimit)
        return z;
    const QByteArray data = f.readAll();
    constexpr qsizetype kHeader = 44;
    if (data.size() < kHeader || !data.startsWith("TZif"))
        return z;
    const qint64 first = kHeader + blockLength(data, 0, 4);
    if (first > data.size())
        return z;
    z.leapSeconds = count(data, 0, 2) != 0;
    z.transitions = count(data, 0, 3);
    if (data.at(4) == '\0') {  // the first version: no rule
        z.valid = true;
        return z;
    }
    // Later versions repeat the data with 64-bit times, then give the rule
    // between two line ends.
    if (first + kHeader > data.size() || !data.mid(first).startsWith("TZif"))
        return z;
    const qint64 footer = first + kHeader + blockLength(data, first, 8);
    if (footer >= data.size() || data.at(footer) != '\n')
        return z;
    const qsizetype end = data.indexOf('\n', footer + 1);
    if (end < 0)
        return z;
    z.valid = true;
    z.transitions = count(data, first, 3);
    z.rule = data.mid(footer + 1, end - footer - 1);
    return z;
}

// The zone database's names: parts of letters, digits, "_", "-" and "+"
// joined by "/" (no path of the file system, whole or upwards).
bool isZoneName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    return form.match(name).hasMatch();
}

// An offset from UTC as written by hand: "UTC+08:00", "+08:00", "GMT-5",
// "UTC+0545"; its seconds east of UTC, read the way ISO 8601 writes them.
bool readOffset(const QString &text, int *east)
{
    static const QRegularExpression form(QStringLiteral("^(?:UTC|GMT|UT)?([+-])(\\d{1,2})(?::?(\\d{2}))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int hours = m.captured(2).toInt(), minutes = m.captured(3).toInt();
    if (hours > 14 || minutes > 59)
        return false;
    *east = (hours * 3600 + minutes * 60) * (m.captured(1) == QLatin1String("-") ? -1 : 1);
    return true;
}

}  // namespace

bool isOffset(const QString &text)
{
    int east = 0;
    return readOffset(text, &east);
}

QString problemOf(const QString &name)
{
    if (isZoneName(name)) {
        const ZoneFile file = readZoneFile(kZoneFolder + QLatin1Char('/') + name);
        if (file.valid && QTimeZone(name.toUtf8()).isValid()) {
            if (!file.leapSeconds)
                return {};
            return QStringLiteral("is a zone that counts leap seconds, which neither the client's clock nor the database "
                                  "server does: name the same zone from the zone database's main folder (Asia/Manila "
                                  "rather than right/Asia/Manila).");
        }
    }
    int east = 0;
    if (readOffset(name, &east)) {
        const QString offset = QStringLiteral("UTC%1%2:%3")
                                   .arg(east < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                   .arg(std::abs(east) / 3600, 2, 10, QLatin1Char('0'))
                                   .arg(std::abs(east) / 60 % 60, 2, 10, QLatin1Char('0'));
        QString advice = QStringLiteral("is an offset from UTC, which the client and the database server do not read "
                                        "alike (some read it east of UTC, others west of it, as POSIX writes it): name "
                                        "the clinic's zone as Region/City (Asia/Manila, America/New_York), which keeps "
                                        "its daylight saving as well");
        const int hours = east / 3600;
        if (east % 3600 != 0 || hours > 14 || hours < -12)
            return advice + QStringLiteral("; the zone database has no fixed zone for %1.").arg(offset);
        if (hours == 0)
            return advice + QStringLiteral(", or the zone database's Etc/UTC for a fixed %1.").arg(offset);
        // The zone database writes its fixed zones the POSIX way: Etc/GMT-8
        // is 8 hours east of UTC.
        return advice + QStringLiteral(", or the zone database's Etc/GMT%1%2 for a fixed %3 (its sign is reversed, the "
                                       "POSIX way).")
                            .arg(hours > 0 ? QLatin1Char('-') : QLatin1Char('+'))
                            .arg(std::abs(hours))
                            .arg(offset);
    }
    return QStringLiteral("is not a time zone: name the clinic's zone as Region/City (Asia/Manila, America/New_York), "
                          "or leave it out to take the workstation's own.");
}

QByteArray posixRule(const QString &zoneFile)
{
    return readZoneFile(zoneFile).rule;
}

bool ruleIsWholeZone(const QString &zoneFile)
{
    // A name ("PST", "<+0545>") and one offset, nothing of a season after
    // it. (Without transitions the C library reads a file by its first
    // type alone, which is that offset; a rule of seasons it would not
    // read.)
    static const QRegularExpression fixed(QStringLiteral("^(<[A-Za-z0-9+-]+>|[A-Za-z]{3,})[+-]?\\d{1,2}(:\\d{2}){0,2}$"));
    const ZoneFile file = readZoneFile(zoneFile);
    return file.valid && file.transitions == 0 && fixed.match(QString::fromLatin1(file.rule)).hasMatch();
}

QString workstationZoneFile()
{
    // As the C library reads TZ: unset or ":" the system's zone, empty UTC,
    // else a path, a name of the zone folder, or a rule written out.
    if (!qEnvironmentVariableIsSet("TZ"))
        return QStringLiteral("/etc/localtime");
    QString tz = qEnvironmentVariable("TZ");
    if (tz.isEmpty())
        return kZoneFolder + QStringLiteral("/UTC");
    if (tz.startsWith(QLatin1Char(':')))
        tz.remove(0, 1);
    if (tz.isEmpty())
        return QStringLiteral("/etc/localtime");
    if (tz.startsWith(QLatin1Char('/')))
        return tz;
    if (isZoneName(tz) && readZoneFile(kZoneFolder + QLatin1Char('/') + tz).valid)
        return kZoneFolder + QLatin1Char('/') + tz;
    return {};
}

}  // namespace platform::zones
