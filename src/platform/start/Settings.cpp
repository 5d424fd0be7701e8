#include "platform/start/Settings.h"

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
        // configuration folder), not the organisation's or the system's
        // files Qt would read behind it.
        s = std::make_unique<QSettings>(QStringLiteral("ZORVIK"), QStringLiteral("Ostrevanic"));
        s->setFallbacksEnabled(false);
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
