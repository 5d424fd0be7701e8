/*
 * The main window of the program: it builds a menu bar, a strip of five large drawn-picture
 * buttons with a hidden panel for the selected patient, a title band, a logo row and a four-panel
 * status bar, and routes each menu item and button into the dispatch functions through guarded,
 * which turns thrown database and standard exceptions into an error box. startUp must run after
 * construction: it runs the login, reads the hospital record into the globals, lends the user's
 * connection to the shared code search, fills the status bar and reports how the start ended. The
 * SeaFarer tick is saved to settings only on a user toggle, is read back at start without a write,
 * and decides once per start which windows bindFormSlots binds. The destructor takes the
 * connection back from the code search only if it still holds the one this window lent.
 */
#include "app/frmOstrevanic.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Dispatch.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/start/Settings.h"
#include "suite/ClassLibrary.h"
#include "suite/CodeSearch.h"
#include "suite/CurrentUser.h"

namespace app {

namespace {

// Set as the Window colour of the whole form in the constructor, so children without a palette of
// their own inherit it; the menu bar and status bar reset to the application palette for that
// reason.
const QColor kBackground(0x3c, 0x3f, 0x44);
const QColor kStrip(0xe4, 0xe2, 0xdc);

// One picture per large button; buildStrip pairs each with a button in its table.
enum class Picture { Register, Opd, Package, Result, Inquiry };

// The pictures of the five large buttons, drawn so that no image files are needed.
QIcon pictureIcon(Picture picture, const QColor &color)
{
    // 64 by 64 with a transparent fill; the rounded square spans 2 to 62, leaving a 2-pixel margin
    // so the antialiased corners are not clipped.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // White round-capped stroke for the outline pictures; Package, Result and Inquiry draw with it
    // and with NoBrush as set just below.
    const QPen line(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // Draws a filled head of radius 8 at (x, y) and a closed body curve from (x-15, y+27) up
    // toward y+9 and back; for example person(26, 20) puts the head at (26, 20) and the body base
    // at y 47 from x 11 to 41. It leaves NoPen and a white brush set.
    auto person = [&p](double x, double y) {
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, y), 8, 8);
        QPainterPath body;
        body.moveTo(x - 15, y + 27);
        body.cubicTo(x - 15, y + 9, x + 15, y + 9, x + 15, y + 27);
        body.closeSubpath();
        p.drawPath(body);
    };
    switch (picture) {
    case Picture::Register:
        person(26, 20);
        // person left NoPen active, so the stroke must be restored before the plus sign is drawn.
        p.setPen(line);
        // Plus sign: a vertical line from 14 to 30 at x 46 and a horizontal one from 38 to 54 at y
        // 22, crossing at (46, 22).
        p.drawLine(QPointF(46, 14), QPointF(46, 30));
        p.drawLine(QPointF(38, 22), QPointF(54, 22));
        break;
    case Picture::Opd:
        person(24, 20);
        p.setPen(line);
        // A lens of radius 8 with a short handle, beside the person.
        p.drawEllipse(QPointF(42, 38), 8, 8);
        p.drawLine(QPointF(48, 44), QPointF(55, 51));
        break;
    case Picture::Package:
        p.drawRect(QRectF(14, 24, 36, 26));
        p.drawLine(QPointF(14, 24), QPointF(22, 14));
        p.drawLine(QPointF(50, 24), QPointF(42, 14));
        p.drawLine(QPointF(22, 14), QPointF(42, 14));
        p.drawLine(QPointF(32, 24), QPointF(32, 50));
        break;
    case Picture::Result:
        p.drawRoundedRect(QRectF(16, 12, 32, 42), 4, 4);
        // Three ruled lines, 9 pixels apart, inside the page outline.
        for (int y : {24, 33, 42})
            p.drawLine(QPointF(22, y), QPointF(42, y));
        break;
    case Picture::Inquiry:
        // Lens of radius 12 at (28, 28); the handle starts at (37, 37), about 12.7 pixels out
        // along the diagonal, so it meets the rim.
        p.drawEllipse(QPointF(28, 28), 12, 12);
        p.drawLine(QPointF(37, 37), QPointF(50, 50));
        break;
    }
    // Shown at 48 by 48 in buildStrip, so the 64-pixel drawing is scaled down.
    return QIcon(pm);
}

// A read-only box named so that controls::setText can find it by name later; maxLength is passed
// to limitTyping.
QLineEdit *lockedBox(const char *name, int maxLength)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    platform::fields::limitTyping(e, maxLength);
    e->setReadOnly(true);
    return e;
}

}  // namespace

frmOstrevanic::~frmOstrevanic()
{
    // The code search outlives the window; the connection it was given may
    // not (a later start opens another).
    suite::CodeSearch &codes = suite::codeSearch();
    // A null pointer means startUp never lent the connection; a different pointer means another
    // window set its own, which is left in place.
    if (m_gaveCodeSearchConnection && codes.Connection == m_gaveCodeSearchConnection)
        codes.Connection = nullptr;
}

frmOstrevanic::frmOstrevanic() : Form(QStringLiteral("frmOstrevanic"))
{
    setWindowTitle(QStringLiteral("ZORVIK - Ostrevanic Medicine"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(9);
    setFont(font);
    setAutoFillBackground(true);
    // Children that do not set a palette inherit this dark Window colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("mnuBar"));
    bar->setAutoFillBackground(true);
    // Without the application palette the bar would inherit the dark window colour.
    bar->setPalette(QApplication::palette());
    buildMenus(bar);
    // setMenuBar places the bar above every item of the root layout, ahead of the strip.
    root->setMenuBar(bar);
    root->addWidget(buildStrip());

    auto *title = new QLabel(QStringLiteral("Ostrevanic Medicine"));
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("Segoe UI"));
    titleFont.setPointSizeF(21.75);
    title->setFont(titleFont);
    QPalette titlePal = title->palette();
    titlePal.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePal);
    title->setAlignment(Qt::AlignCenter);
    // The 18-pixel top and bottom margins set the height of the title band.
    title->setContentsMargins(0, 18, 0, 18);
    root->addWidget(title);  // takes the window's full width

    auto *logoRow = new QHBoxLayout;
    // The stretch pushes the logo to the right edge.
    logoRow->addStretch();
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("picLogo"));
    logoRow->addWidget(m_logo, 0, Qt::AlignTop);
    logoRow->addSpacing(33);  // 500 twips from the right edge
    root->addLayout(logoRow);
    // Spare height goes here, so the status bar stays at the bottom of a maximised window.
    root->addStretch();
    root->addWidget(buildStatusBar());

    // Only a user toggle reaches the settings; startUp sets the tick under a QSignalBlocker so
    // reading the stored state writes nothing.
    connect(m_seafarer, &QAction::toggled, this, [](bool on) { platform::Settings::setSeafarer(on); });
}

QAction *frmOstrevanic::addItem(QMenu *menu, const char *name, const QString &caption)
{
    // Parented to the window, so menuItem can find it by its object name.
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

void frmOstrevanic::addSeparator(QMenu *menu, const char *name, bool visible)
{
    QAction *separator = menu->addSeparator();
    // Separators are named too, so they can be found like items.
    separator->setObjectName(QString::fromLatin1(name));
    separator->setVisible(visible);
}

void frmOstrevanic::addHiddenTaskItems(QMenu *menu, std::initializer_list<NamedItem> items)
{
    // They stay hidden and disabled for the run: no code shows them.
    for (const NamedItem &item : items) {
        addTaskItem(menu, item.name, QString::fromLatin1(item.caption));
        // The action is found again through the name just set; findChild returns the first match,
        // so the names must be unique among the window's actions.
        QAction *action = menuItem(QString::fromLatin1(item.name));
        // Hidden and disabled, the item can be neither seen nor triggered, though its dispatch
        // connection exists.
        action->setVisible(false);
        action->setEnabled(false);
    }
}

void frmOstrevanic::addTaskItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = addItem(menu, name, caption);
    const QString control = QString::fromLatin1(name);
    // The name is copied into a QString that the lambda owns; the task is looked up on each
    // trigger, and when taskItem finds none for the name the trigger does nothing.
    connect(action, &QAction::triggered, this, [this, control] {
        guarded([control] {
            if (const dispatch::TaskItem *item = dispatch::taskItem(control))
                dispatch::runTaskItem(*item);
        });
    });
}

void frmOstrevanic::addReportItem(QMenu *menu, const char *name, const QString &caption, const QString &dialog,
                                  const QString &type)
{
    QAction *action = addItem(menu, name, caption);
    // The outer lambda holds copies of dialog and type; the inner [&] refers to those copies,
    // which stay alive because guarded calls the handler at once.
    connect(action, &QAction::triggered, this, [this, dialog, type] { guarded([&] { dispatch::openReport(dialog, type); }); });
}

void frmOstrevanic::buildMenus(QMenuBar *bar)
{
    auto menu = [bar](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu *file = menu("mnuFile", QStringLiteral("&File"));
    m_seafarer = addItem(file, "mSeafarer", QStringLiteral("SeaFarer"));
    // Checkable; seafarerTicked reads this state each time a package or result action runs.
    m_seafarer->setCheckable(true);
    QAction *exitItem = addItem(file, "mnuExitApp", QStringLiteral("Exit Application"));
    connect(exitItem, &QAction::triggered, this, &frmOstrevanic::exitApplication);

    QMenu *reg = menu("mnuRegister", QStringLiteral("&Register"));
    QAction *outPatient = addItem(reg, "mnuOutPatientRegister", QStringLiteral("&Register Out Patient"));
    // F2 is the same action as the Register Patient button, whose tooltip names it.
    outPatient->setShortcut(QKeySequence(Qt::Key_F2));
    outPatient->setShortcutContext(Qt::WindowShortcut);
    addAction(outPatient);  // F2 works whether or not the menu was opened
    connect(outPatient, &QAction::triggered, this, [this] { guarded([] { dispatch::registerOutPatient(); }); });

    QMenu *charge = menu("mnuCharge", QStringLiteral("&Charge"));
    QAction *postPackage = addItem(charge, "mnuPERegister", QStringLiteral("&Post Package"));
    // The tick is read at click time, so a toggle takes effect for the next package without a
    // restart.
    connect(postPackage, &QAction::triggered, this, [this] { guarded([this] { dispatch::postPackage(seafarerTicked()); }); });
    QAction *postCharge = addItem(charge, "mnuPostCharge", QStringLiteral("Posting of &Additional Charges"));
    connect(postCharge, &QAction::triggered, this, [this] { guarded([] { dispatch::showWindow(QStringLiteral("frmPostCharge")); }); });
    addSeparator(charge, "mnuSeparator3", true);
    QAction *cancellation = addItem(charge, "mnuCancellation", QStringLiteral("Request Cancellation/Reprinting"));
    connect(cancellation, &QAction::triggered, this,
            [this] { guarded([] { dispatch::showWindow(QStringLiteral("frmRequestCancellation")); }); });

    QMenu *opEntry = menu("mnuOPEntry", QStringLiteral("&Out-patient Request"));
    // The whole menu is hidden, but its items are still built and connected, so they exist under
    // their names.
    opEntry->menuAction()->setVisible(false);
    addTaskItem(opEntry, "mnuOPRequest", QStringLiteral("Out-patient Request Entry"));
    addTaskItem(opEntry, "mnuOPConsult", QStringLiteral("Out-patient Consultation"));

    QMenu *results = menu("mnuResults", QStringLiteral("Re&sults"));
    QAction *annualPE = addItem(results, "mnuAnnualPE", QStringLiteral("&P.E. Result Entry"));
    connect(annualPE, &QAction::triggered, this, [this] { guarded([this] { dispatch::resultEntry(seafarerTicked(), this); }); });
    // Hidden along with the task items that follow it.
    addSeparator(results, "mnuSeparator1", false);
    addHiddenTaskItems(results, {
        {"mnuDunmor", "&Dunmor Annual P.E. Result Entry"},
        {"mnuSBH", "&KELTA Annual P.E. Result Entry"},
        {"mnuQuaylo", "Qu&aylo Annual P.E. Result Entry"},
        {"mnuBrask", "&Brask Annual P.E. Result Entry"},
        {"mnuTaiwan", "&Taiwan Pre-Employment P.E. Entry"},
        {"mnuOtherCountry", "&Other Country Pre-Employment P.E. Entry"},
    });

    QMenu *inquiryMenu = menu("mnuInquiry", QStringLiteral("&Inquiry/Update"));
    QAction *update = addItem(inquiryMenu, "mnuUpdate", QStringLiteral("Inquiry/Update of Patient's Result"));
    connect(update, &QAction::triggered, this, [this] { guarded([] { dispatch::inquiry(); }); });
    addSeparator(inquiryMenu, "mnuSeparator2", false);
    addHiddenTaskItems(inquiryMenu, {
        {"mnuDunmorResult", "&Dunmor Annual P.E. Result Inquiry/Update"},
        {"mnuSBHResult", "&KELTA Annual P.E. Result Inquiry/Update"},
        {"mnuQuayloResult", "Qu&aylo Annual P.E. Result Inquiry/Update"},
        {"mnuBraskResult", "&Brask Annual P.E. Result Inquiry/Update"},
        {"mnuTaiwanResult", "&Taiwan Annual P.E. Result Inquiry/Update"},
        {"mnuOtherResult", "&Other Country Annual P.E. Result Inquiry/Update"},
    });

    QMenu *reports = menu("mnuReports", QStringLiteral("R&eports"));
    // Most reports share the date-range dialog; the type letter passed with it tells them apart.
    const QString range = QStringLiteral("frmReportDateRange");
    addReportItem(reports, "mnuDaily", QStringLiteral("&Daily Transaction Report"), range, QStringLiteral("A"));
    addReportItem(reports, "mnuDailyCensus", QStringLiteral("Daily Census Report (Out Patient)"), QStringLiteral("frmReportDate"),
                  QStringLiteral("A"));
    QMenu *census = reports->addMenu(QStringLiteral("Census Report (per &Company)"));
    census->setObjectName(QStringLiteral("mnuCensusReportMenu"));
    // The submenu item itself gets the name mnuCensusReport, and the menu takes
    // mnuCensusReportMenu, so the two are not confused by findChild.
    census->menuAction()->setObjectName(QStringLiteral("mnuCensusReport"));
    addReportItem(census, "mnuCompany", QStringLiteral("Company"), range, QStringLiteral("D"));
    addReportItem(census, "mnuAll", QStringLiteral("All"), range, QStringLiteral("B"));
    addReportItem(reports, "mniCensusWalkIn", QStringLiteral("Census Report (Walkin)"), range, QStringLiteral("C"));
}

QWidget *frmOstrevanic::buildStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("fraStrip"));
    strip->setAutoFillBackground(true);
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, kStrip);
    strip->setPalette(pal);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 6, 8, 6);

    // Table-driven creation; the names given here are what the findChild calls below look up, so
    // each name must match its entry.
    const struct {
        const char *name;
        const char *caption;
        Picture picture;
        QColor color;
    } buttons[] = {
        {"cmdRegister", "Register Patient", Picture::Register, QColor(0x2e, 0x7d, 0x32)},
        {"cmdOPDReg", "Register OPD", Picture::Opd, QColor(0x00, 0x69, 0x7c)},
        {"cmdPostPackage", "Post Package", Picture::Package, QColor(0xb2, 0x6a, 0x00)},
        {"cmdResultEntr", "Result Entry", Picture::Result, QColor(0x1e, 0x56, 0xa0)},
        {"cmdInquiry", "Inquiry", Picture::Inquiry, QColor(0x6a, 0x3d, 0x9a)},
    };
    for (const auto &b : buttons) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.caption));
        button->setIcon(pictureIcon(b.picture, b.color));
        button->setIconSize(QSize(48, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(96);
        row->addWidget(button);
    }
    // The strip is not yet part of the window, so the search runs under strip; findChild returns
    // null if a name below differs from the table.
    auto *registerButton = strip->findChild<QToolButton *>(QStringLiteral("cmdRegister"));
    registerButton->setToolTip(QStringLiteral("Shortcut: F2"));
    // Same action as the F2 menu item.
    connect(registerButton, &QToolButton::clicked, this, [this] { guarded([] { dispatch::registerOutPatient(); }); });
    connect(strip->findChild<QToolButton *>(QStringLiteral("cmdOPDReg")), &QToolButton::clicked, this,
            [this] { guarded([] { dispatch::searchPatient(); }); });
    connect(strip->findChild<QToolButton *>(QStringLiteral("cmdPostPackage")), &QToolButton::clicked, this,
            [this] { guarded([this] { dispatch::postPackage(seafarerTicked()); }); });
    connect(strip->findChild<QToolButton *>(QStringLiteral("cmdResultEntr")), &QToolButton::clicked, this,
            [this] { guarded([this] { dispatch::resultEntry(seafarerTicked(), this); }); });
    connect(strip->findChild<QToolButton *>(QStringLiteral("cmdInquiry")), &QToolButton::clicked, this,
            [this] { guarded([] { dispatch::inquiry(); }); });

    row->addSpacing(12);
    row->addWidget(buildPatientPanel());
    row->addStretch();
    return strip;
}

QGroupBox *frmOstrevanic::buildPatientPanel()
{
    // Kept as a member so MClasses_PatientSelected can show it again.
    m_fraPat = new QGroupBox(QStringLiteral("Selected Patient"));
    m_fraPat->setObjectName(QStringLiteral("fraPat"));
    auto *grid = new QGridLayout(m_fraPat);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // Each label sits at its row and its box one row lower: rows 0 and 1 hold the names, rows 2
    // and 3 the IDs, and the buttons take the free cell at row 3, column 2 beside the two ID
    // boxes.
    const struct { const char *name; const char *label; int maxLength; int row; int col; } boxes[] = {
        {"txtSname", "Last Name", 30, 0, 0},  {"txtFname", "First Name", 30, 0, 1}, {"txtMname", "Middle Name", 30, 0, 2},
        {"txtHospNo", "Patient ID", 15, 2, 0}, {"txtIDNum", "Reg #", 15, 2, 1},
    };
    for (const auto &b : boxes) {
        grid->addWidget(new QLabel(QString::fromLatin1(b.label)), b.row, b.col);
        QLineEdit *box = lockedBox(b.name, b.maxLength);
        // The 30-character name boxes get 130 pixels, the 15-character ID boxes 100.
        box->setMinimumWidth(b.maxLength == 30 ? 130 : 100);
        grid->addWidget(box, b.row + 1, b.col);
    }
    auto *buttons = new QHBoxLayout;
    auto *result = platform::commandButton(QStringLiteral("cmdPE"), QStringLiteral("Result"));
    auto *close = platform::commandButton(QStringLiteral("cmdClosePat"), QStringLiteral("Close"));
    buttons->addWidget(result);
    buttons->addWidget(close);
    grid->addLayout(buttons, 3, 2);
    connect(result, &QPushButton::clicked, this, [this] { guarded([this] { cmdPE_Click(); }); });
    // Close only hides the panel; its texts stay until the next selection overwrites them.
    connect(close, &QPushButton::clicked, m_fraPat, &QWidget::hide);
    // Hidden until the class library reports a selected patient.
    m_fraPat->hide();
    return m_fraPat;
}

QStatusBar *frmOstrevanic::buildStatusBar()
{
    auto *status = new QStatusBar;
    status->setObjectName(QStringLiteral("sbMenu"));
    status->setSizeGripEnabled(false);
    status->setAutoFillBackground(true);
    status->setPalette(QApplication::palette());
    // Fixed captions alternate with value panels: indices 1 and 3 receive the employee code and
    // name in startUp.
    const char *fixed[4] = {"User I.D. :", "", "User Name :", ""};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(QString::fromLatin1(fixed[i]));
        // The index given is 1-based, matching the numbering panelText accepts.
        panel->setObjectName(platform::controls::indexedName(QStringLiteral("sbMenuPanel"), i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Caption panels are 90 pixels wide, value panels 160; the stretch of 1 on the last panel
        // gives it the rest of the bar.
        panel->setMinimumWidth(i % 2 == 0 ? 90 : 160);
        m_panels[i] = panel;
        status->addWidget(panel, i == 3 ? 1 : 0);
    }
    return status;
}

QAction *frmOstrevanic::menuItem(const QString &name) const
{
    return findChild<QAction *>(name);
}

bool frmOstrevanic::seafarerTicked() const
{
    return m_seafarer->isChecked();
}

QString frmOstrevanic::panelText(int panel) const
{
    // Panels 1 to 4 map to m_panels[0] to [3]; panelText(2) gives the user ID, and 0 or 5 gives an
    // empty string.
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

QString frmOstrevanic::captionFor(const QString &version)
{
    // Each part goes through toInt, so leading zeros drop and missing or non-numeric parts become
    // 0: "1.02" yields "v.1.2.0", and parts after the third are ignored.
    const QStringList parts = version.split(QLatin1Char('.'));
    auto part = [&parts](int i) { return QString::number(parts.value(i).toInt()); };
    return QStringLiteral("ZORVIK - Ostrevanic Medicine v.") + part(0) + QLatin1Char('.') + part(1) + QLatin1Char('.') + part(2);
}

template <class Handler>
void frmOstrevanic::guarded(Handler handler)
{
    // A failing task must not take the whole program down with it.
    try {
        // The handler runs at once; DbError is listed first so its message() is shown rather than
        // the general handler's, and exceptions of other types are not caught here.
        handler();
    } catch (const platform::DbError &e) {
        platform::msgBox(e.message(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    } catch (const std::exception &e) {
        platform::msgBox(QString::fromStdString(e.what()), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    }
}

StartEnd frmOstrevanic::startUp()
{
    gShowModal = 0;
    suite::CurrentUser &user = suite::currentUser();
    suite::ClassLibrary &classes = user.zorvikclasses();
    user.PasswordDeptCode = QStringLiteral("VQ");
    classes.UseClasses = true;
    user.hwndParentForm = this;
    // Each step that reads or writes the database names what it could not
    // do: a failure of the database there ends the start in those words
    // (app::start). The login's own windows say theirs and let the clerk
    // try again.
    m_startStep = QStringLiteral("The users could not be read");
    // ShowMain runs the login; when no connection results, LoginUnchecked decides between Refused
    // and GivenUp.
    user.ShowMain();
    if (!user.Connected())
        return user.LoginUnchecked() ? StartEnd::Refused : StartEnd::GivenUp;
    // What became of the saves a former run left not known on this server
    // is said before any window saves.
    m_startStep = QStringLiteral("The saves a former run left not known could not be looked up");
    // Needs the connection ShowMain made, and must run before any window can save.
    user.SQLConnection().tellRememberedSaves();

    // Runs only once the login has connected.
    classes.InitWithDB();
    classes.clsBilling.RevenueID = QStringLiteral("OP");
    user.SetExePath(QCoreApplication::applicationDirPath());
    m_startStep = QStringLiteral("The user's settings could not be read");
    // Must precede the SeaFarer read below, which takes classes.SeaFarer as loaded here.
    classes.LoadUserSettings();
    classes.ParentForm = this;
    // UniqueConnection keeps a second startUp from connecting the slot twice and filling the panel
    // twice per selection.
    connect(&classes, &suite::ClassLibrary::PatientSelected, this, &frmOstrevanic::MClasses_PatientSelected,
            Qt::UniqueConnection);
    const QPixmap logo = user.Logo();
    m_logo->setPixmap(logo);
    // A null logo gets a 0 by 0 size, so the empty label takes no room in the logo row.
    m_logo->setFixedSize(logo.isNull() ? QSize(0, 0) : logo.size());

    m_startStep = QStringLiteral("The hospital record could not be read");
    // readHospitalRecord shows its own message, so the start ends as Refused.
    if (!readHospitalRecord())
        return StartEnd::Refused;
    // Cleared once the steps that name their failure are done.
    m_startStep.clear();

    suite::CodeSearch &codes = suite::codeSearch();
    codes.MTS_Server = QString();
    codes.SearchMode = true;
    codes.Initialize_Classes();
    // Points at the user's connection; the copy kept next lets the destructor tell whether the
    // code search still holds it.
    codes.Connection = &user.SQLConnection();
    m_gaveCodeSearchConnection = codes.Connection;
    // gCompanyName was filled by readHospitalRecord just above, so this must follow it.
    codes.CompanyName = gCompanyName;

    // Indices 1 and 3 are the value panels beside the User I.D. and User Name captions.
    m_panels[1]->setText(user.employeeCode());
    m_panels[3]->setText(user.EmployeeName());

    showMaximized();
    setWindowTitle(captionFor(QCoreApplication::applicationVersion()));

    {
        // Reading the stored state is no toggle: nothing is written back.
        const QSignalBlocker quiet(m_seafarer);
        // classes.SeaFarer, loaded by LoadUserSettings, is passed to the stored setting here.
        m_seafarer->setChecked(platform::Settings::seafarer(classes.SeaFarer));
    }
    // Windows are bound once per start from the tick; a later toggle does not rebind them, which
    // is why cmdPE_Click asks for a restart.
    bindFormSlots(m_seafarer->isChecked());
    return StartEnd::Shown;
}

bool frmOstrevanic::readHospitalRecord()
{
    platform::Database &db = suite::currentUser().SQLConnection();
    // %1 becomes the dialect's current-time expression, so CurDate is the server's time; only the
    // first row is read.
    platform::Recordset rs =
        db.query(QStringLiteral("SELECT h.*, %1 AS CurDate FROM Patient_Data.tbHospitalInfo h").arg(db.dialect().nowExpr()));
    if (rs.isEmpty()) {
        platform::msgBox(QStringLiteral("The hospital record (Patient_Data.tbHospitalInfo) is empty.\n"
                                        "Enter the hospital's name and address there, then start the program again."),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical);
        return false;
    }
    rs.moveFirst();
    gCompanyName = rs.text(QStringLiteral("Company"));
    gCompanyAddress = rs.text(QStringLiteral("Address1"));
    // gServerDate comes from the server, not the local clock.
    gServerDate = platform::toDateTime(rs.value(QStringLiteral("CurDate")));
    gMtsServerName = rs.text(QStringLiteral("MTSServerName"));
    return true;
}

void frmOstrevanic::MClasses_PatientSelected()
{
    // Reads the patient the class library holds at the moment it emits PatientSelected.
    const suite::Patient &patient = suite::currentUser().zorvikclasses().MyclsPatient;
    platform::controls::setText(this, QStringLiteral("txtSname"), patient.clsPatientMaster.LastName);
    platform::controls::setText(this, QStringLiteral("txtFname"), patient.clsPatientMaster.FirstName);
    platform::controls::setText(this, QStringLiteral("txtMname"), patient.clsPatientMaster.MiddleName);
    platform::controls::setText(this, QStringLiteral("txtHospNo"), patient.clsPatientMaster.HospitalNumber);
    platform::controls::setText(this, QStringLiteral("txtIDNum"), patient.IDNum);
    // Shown on every selection, even after Close hid it.
    m_fraPat->show();
}

void frmOstrevanic::cmdPE_Click()
{
    // The loader fills the seafarer windows by control name; the general
    // windows bound at a start without "SeaFarer" lack those controls.
    if (gFormSlots.physicalExamForm != QLatin1String("frmPhysicalExamSeamens")) {
        platform::msgBox(QStringLiteral("Seafarer results open only when the program starts with \"SeaFarer\" ticked.\n"
                                        "Tick \"SeaFarer\" in the File menu and start the program again."),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
        return;
    }
    // Result entry, as from the worklist: the examiner pick writes under it.
    gTaskMode = QStringLiteral("POSTENTRY");
    if (gLoadPhysicalExamHook)
        gLoadPhysicalExamHook(platform::controls::text(this, QStringLiteral("txtIDNum")), QString());
}

void frmOstrevanic::ShowCompanySearch()
{
    dispatch::showWindow(QStringLiteral("frmSearchCompany"));
}

void frmOstrevanic::exitApplication()
{
    // The window closes only on Yes; No leaves everything as it was.
    if (platform::msgBox(QStringLiteral("Do you really want to exit ?"), platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                         QStringLiteral("Exit Application")) == platform::MsgResult::Yes)
        close();
}

void frmOstrevanic::onUnload()
{
    // Emitted when the form unloads.
    emit applicationEnded();
}

}  // namespace app
