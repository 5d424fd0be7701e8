/*
 * Keeps the suite's chosen patient: the modal patient search or a direct choice stores it in
 * MyclsPatient before PatientSelected is raised. It also reads the user's SeaFarer default and
 * reparents task windows.
 */
#include "suite/ClassLibrary.h"

#include "platform/db/Database.h"
#include "suite/CurrentUser.h"
#include "suite/Users.h"
#include "suite/frmPatientSearch.h"

namespace suite {

ClassLibrary::ClassLibrary(CurrentUser &owner) : m_owner(owner)
{
}

void ClassLibrary::InitWithDB()
{
    MyclsPatient = {};
}

void ClassLibrary::LoadUserSettings()
{
    users::User user;
    if (m_owner.Connected() && users::loadUser(m_owner.SQLConnection(), m_owner.employeeCode(), &user))
        SeaFarer = user.seafarer;
}

void ClassLibrary::SearchPatient()
{
    frmPatientSearch search(m_owner.SQLConnection());
    if (search.showModal() == QDialog::Accepted && search.hasChoice())
        choosePatient(search.choice());
}

void ClassLibrary::SetParentForm(QWidget *child, QWidget *parent)
{
    if (!child || !parent || child == parent || child->parentWidget() == parent)
        return;
    // A top-level window with a parent stays above it and goes with it.
    const bool visible = child->isVisible();
    // Qt::Window keeps the child a separate top-level window rather than embedding it in the
    // parent; changing the parent hides a widget, so a visible child is shown again.
    child->setParent(parent, child->windowFlags() | Qt::Window);
    if (visible)
        child->show();
}

void ClassLibrary::choosePatient(const Patient &patient)
{
    MyclsPatient = patient;
    emit PatientSelected();
}

}  // namespace suite
