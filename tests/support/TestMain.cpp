/*
 * Sets up the Qt application every test program shares, headless and with throwaway settings, then
 * runs the Google Test cases.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ui/Application.h"
#include "platform/start/Settings.h"

// Every test program runs headless, with its own settings file.
int main(int argc, char **argv)
{
    // A platform already chosen in the environment stays; otherwise offscreen is used.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    platform::Application application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZORVIK"));
    QApplication::setApplicationName(QStringLiteral("Ostrevanic"));
    QTemporaryDir settingsDir;
    // settingsDir lives until main returns, so the settings file outlasts every test.
    platform::Settings::useFile(settingsDir.filePath(QStringLiteral("settings.ini")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
