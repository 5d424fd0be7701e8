#pragma once

#include "platform/ui/Forms.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace platform {
class Database;
}

namespace app {

// The main window: the program's start-up, its menus and picture buttons
// (the dispatch table), the status bar with the user, the "SeaFarer" switch
// and the "Selected Patient" panel. Closing it ends the program.
class frmOstrevanic : public platform::Form {
    Q_OBJECT
public:
    frmOstrevanic();
    // The code search is left without the connection the start-up gave it.
    ~frmOstrevanic() override;

    // Form_Load: login, hospital record, code search, status bar, show,
    // caption, "SeaFarer" switch, form slots. False when the program must end
    // (the login gave up, or the hospital record is missing); then nothing
    // has been shown.
    bool startUp();

    // Shows the company request search without setting a task mode.
    void ShowCompanySearch();

    bool seafarerTicked() const;
    // Status-bar panel 1 to 4.
    QString panelText(int panel) const;
    // A menu item by its name (mSeafarer, mnuPERegister, ...).
    QAction *menuItem(const QString &name) const;

    static QString captionFor(const QString &version);

signals:
    // The main window has unloaded: the process ends.
    void applicationEnded();

protected:
    void onUnload() override;

private:
    void buildMenus(QMenuBar *bar);
    QWidget *buildStrip();
    QGroupBox *buildPatientPanel();
    QStatusBar *buildStatusBar();

    QAction *addItem(QMenu *menu, const char *name, const QString &caption);
    void addSeparator(QMenu *menu, const char *name, bool visible);
    void addTaskItem(QMenu *menu, const char *name, const QString &caption);
    // Task items that the design keeps hidden (the company and country entries).
    struct NamedItem {
        const char *name;
        const char *caption;
    };
    void addHiddenTaskItems(QMenu *menu, std::initializer_list<NamedItem> items);
    void addReportItem(QMenu *menu, const char *name, const QString &caption, const QString &dialog, const QString &type);

    bool readHospitalRecord();
    void MClasses_PatientSelected();
    void cmdPE_Click();
    void exitApplication();
    template <class Handler>
    void guarded(Handler handler);

    QAction *m_seafarer = nullptr;
    QGroupBox *m_fraPat = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_panels[4] = {};
    platform::Database *m_gaveCodeSearchConnection = nullptr;  // what the start-up gave the code search
};

}  // namespace app
