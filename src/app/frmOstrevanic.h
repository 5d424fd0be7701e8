#pragma once

#include "app/StartUp.h"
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
    // caption, "SeaFarer" switch, form slots. Shown, or how the program must
    // end (the login given up, the hospital record missing, the login's
    // check that could not reach the database); then nothing has been
    // shown. A failure of the database at any other step is thrown (a
    // DbError), startStep() naming the step it met.
    StartEnd startUp();
    // What the step of the start under way could not do, as its refusal
    // begins ("The hospital record could not be read"); empty once the
    // steps that use the database are done.
    QString startStep() const { return m_startStep; }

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

    // False, said in a box, when the record is missing; a failure of the
    // database is thrown.
    bool readHospitalRecord();
    void MClasses_PatientSelected();
    void cmdPE_Click();
    void exitApplication();
    template <class Handler>
    void guarded(Handler handler);

    QString m_startStep;
    QAction *m_seafarer = nullptr;
    QGroupBox *m_fraPat = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_panels[4] = {};
    platform::Database *m_gaveCodeSearchConnection = nullptr;  // what the start-up gave the code search
};

}  // namespace app
