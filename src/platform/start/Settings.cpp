#include "platform/start/Settings.h"

#include <QStandardPaths>

namespace platform {

static const char *kSeafarerKey = "Ostrevanic/Seafarer";

std::unique_ptr<QSettings> &Settings::holder()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QSettings &Settings::store()
{
    auto &s = holder();
    if (!s) {
        // Its own file alone (ZORVIK/Ostrevanic.conf in the user's
        // configuration folder), named whole: a store made from the
        // organisation and application names reads the organisation's file
        // beside it and the system's (XDG_CONFIG_DIRS, /etc/xdg) behind it
        // too, fallbacks or not, and another user may have written those.
        s = std::make_unique<QSettings>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                            + QStringLiteral("/ZORVIK/Ostrevanic.conf"),
                                        QSettings::IniFormat);
    }
    return *s;
}

void Settings::useFile(const QString &iniPath)
{
    holder() = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

bool Settings::hasSeafarer()
{
    return store().contains(QLatin1String(kSeafarerKey));
}

bool Settings::seafarer(bool defaultValue)
{
    if (!hasSeafarer())
        return defaultValue;
    const QString text = store().value(QLatin1String(kSeafarerKey)).toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;  // anything else was not written by this client
}

void Settings::setSeafarer(bool on)
{
    store().setValue(QLatin1String(kSeafarerKey), on ? QStringLiteral("True") : QStringLiteral("False"));
    store().sync();
}

}  // namespace platform
