/*
 * Two start-up dialogs. The login dialog checks the employee code and password through
 * users::checkLogin and rejects after kMaxAttempts refusals. The first-user dialog creates a
 * department's first user through users::createUser and then reads that user back. Each dialog
 * keeps the user who passed in m_user, and sets m_unchecked when the database step throws rather
 * than refusing the entries.
 */
#include "suite/frmLogin.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/Database.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Messages.h"
#include "suite/LoginGuard.h"

namespace suite {

// Names the box so findChild can find it and limits typing to maxLength; a secret box hides what
// is typed.
static QLineEdit *lineEdit(const char *name, int maxLength, bool secret = false)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    platform::fields::limitTyping(e, maxLength);
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

static const QString kLoginTitle = QStringLiteral("Login");

frmLogin::frmLogin(platform::Database &db, const QString &departmentID, QWidget *parent)
    : Form(QStringLiteral("frmLogin"), parent), m_db(db), m_department(departmentID)
{
    setWindowTitle(QStringLiteral("ZORVIK - Login"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Ostrevanic Medicine"));
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("Log in with your employee code and password."));
    hint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(hint);

    auto *form = new QFormLayout;
    // 15 matches the longest code validateCode allows, and the name boxes in frmFirstUser likewise
    // allow the 30 characters validateNames accepts.
    m_code = lineEdit("txtEmployeeCode", 15);
    m_password = lineEdit("txtPassword", 128, true);
    form->addRow(QStringLiteral("Employee code"), m_code);
    form->addRow(QStringLiteral("Password"), m_password);
    layout->addLayout(form);

    auto *ok = platform::commandButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    auto *cancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    platform::addButtonRow(layout, {ok, cancel});
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &frmLogin::tryLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_code->setFocus();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    // Enter in the password box logs in, and the focus stays there for a retry.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == m_password) {
        tryLogin();
        return;
    }
    Form::keyPressEvent(event);
}

void frmLogin::tryLogin()
{
    // An empty code or password is caught before the database is touched and does not count as a
    // failure; focus goes to the first empty box.
    if (m_code->text().trimmed().isEmpty() || m_password->text().isEmpty()) {
        platform::msgBox(QStringLiteral("Enter your employee code and password."), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, kLoginTitle);
        (m_code->text().trimmed().isEmpty() ? m_code : m_password)->setFocus();
        return;
    }
    users::LoginResult result = users::LoginResult::Refused;
    // m_unchecked is reset on each try and set only when the check throws; such a failure neither
    // counts toward kMaxAttempts nor closes the dialog.
    m_unchecked = false;
    try {
        result = users::checkLogin(m_db, m_code->text(), m_password->text(), m_department, &m_user);
    } catch (const std::exception &e) {
        m_unchecked = true;
        m_password->clear();
        platform::msgBox(QStringLiteral("The login could not be checked:\n%1").arg(QString::fromStdString(e.what())),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, kLoginTitle);
        return;
    }
    // Once a check has run, the password is cleared whether the login was accepted or not.
    m_password->clear();
    if (result == users::LoginResult::Accepted) {
        accept();
        return;
    }
    // Refused, and any other result not named here, share one message; NoAccess and Locked each
    // have their own.
    QString refusal = QStringLiteral("The employee code or the password is not correct.");
    if (result == users::LoginResult::NoAccess)
        refusal = QStringLiteral("You have no access to this department's module.");
    else if (result == users::LoginResult::Locked)
        refusal = users::lockedText();
    platform::msgBox(refusal,
                     platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kLoginTitle);
    // Every refusal counts, Locked and NoAccess included, and the refusal that brings m_failures
    // to kMaxAttempts rejects the dialog.
    if (++m_failures >= kMaxAttempts) {
        platform::msgBox(QStringLiteral("The login failed %1 times. The program ends now; start it again to retry.")
                             .arg(kMaxAttempts),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, kLoginTitle);
        reject();
        return;
    }
    m_password->setFocus();
}

// The fields are not kept as members: create finds them by object name, so the names given to
// lineEdit here must match the names used there.
frmFirstUser::frmFirstUser(platform::Database &db, const QString &departmentID, QWidget *parent)
    : Form(QStringLiteral("frmFirstUser"), parent), m_db(db), m_department(departmentID)
{
    setWindowTitle(QStringLiteral("ZORVIK - First User"));
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("No user is set up yet. Create the first user of this department;\n"
                                           "the program then starts as this user."));
    hint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(hint);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Employee code"), lineEdit("txtEmployeeCode", 15));
    form->addRow(QStringLiteral("Last name"), lineEdit("txtLastName", 30));
    form->addRow(QStringLiteral("First name"), lineEdit("txtFirstName", 30));
    form->addRow(QStringLiteral("Password"), lineEdit("txtPassword", 128, true));
    form->addRow(QStringLiteral("Password again"), lineEdit("txtConfirm", 128, true));
    layout->addLayout(form);
    auto *rule = new QLabel(QStringLiteral("The password needs at least %1 characters.").arg(users::kMinPasswordLength));
    rule->setObjectName(QStringLiteral("lblRule"));
    layout->addWidget(rule);
    auto *ok = platform::commandButton(QStringLiteral("cmdOK"), QStringLiteral("C&reate"));
    auto *cancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    platform::addButtonRow(layout, {ok, cancel});
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &frmFirstUser::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFirstUser::create()
{
    auto field = [this](const char *name) { return findChild<QLineEdit *>(QString::fromLatin1(name)); };
    // The middle name is left empty; createUser validates the entries, then trims and upper-cases
    // them.
    users::NewUser user{field("txtEmployeeCode")->text(), field("txtLastName")->text(), field("txtFirstName")->text(), {}};
    const QString title = QStringLiteral("First User");
    m_unchecked = false;
    try {
        // The default release right applies, so the first user may release results.
        users::createUser(m_db, user, field("txtPassword")->text(), field("txtConfirm")->text(), m_department);
    } catch (const users::UserError &e) {
        field("txtPassword")->clear();
        field("txtConfirm")->clear();
        platform::msgBox(e.text(), platform::MsgButtons::OK, platform::MsgIcon::Exclamation, title);
        return;
    } catch (const std::exception &e) {
        m_unchecked = true;
        platform::msgBox(QStringLiteral("The user could not be saved:\n%1").arg(QString::fromStdString(e.what())),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, title);
        return;
    }
    field("txtPassword")->clear();
    field("txtConfirm")->clear();
    // Created: another try would find the code taken, so the dialog ends
    // here when the user cannot be read back.
    try {
        // Only a throw from the read-back leads to the message and the rejection; the message
        // names the code in its stored, upper-cased form.
        users::loadUser(m_db, user.employeeCode, &m_user);
    } catch (const std::exception &e) {
        m_unchecked = true;
        // The layer's words for a lost link say that nothing was stored: of
        // the read, not of the user.
        const QString why = platform::linkDown(e)
                                ? QStringLiteral("the database server could not be reached to read it back (it may be "
                                                 "stopped or restarting, or the network is down).")
                                : QStringLiteral("it could not be read back:\n%1").arg(QString::fromStdString(e.what()));
        platform::msgBox(QStringLiteral("The user %1 was created, but %2\nStart the program again and log in as %1.")
                             .arg(user.employeeCode.trimmed().toUpper(), why),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, title);
        reject();
        return;
    }
    accept();
}

}  // namespace suite
