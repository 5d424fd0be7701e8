#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace platform {

// The per-user setting store (organisation ZORVIK, application Ostrevanic).
class Settings {
public:
    static QSettings &store();
    // Tests point the store at a file of their own.
    static void useFile(const QString &iniPath);

    // The "SeaFarer" switch, kept as the text "True" or "False" under
    // Ostrevanic/Seafarer. Absent: the given default.
    static bool hasSeafarer();
    static bool seafarer(bool defaultValue);
    static void setSeafarer(bool on);

private:
    static std::unique_ptr<QSettings> &holder();
};

}  // namespace platform
