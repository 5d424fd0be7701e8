/*
 * Builds a fixed-size dialog of three groups of labelled text boxes: one for an employer, one for
 * the person responsible for the bill, and one for an informant. An Ok button unloads the dialog.
 * Each box takes its object name from the list passed to frame, so it can be found by that name.
 * The dialog keeps no fields of its own and has no load or save logic.
 */
#include "app/frmInformant.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// One text box: its object name and its row label, both given as Latin-1 literals.
struct Field {
    const char *name;
    const char *label;
};

// Makes a group box with one form row per Field, in the given order. The form layout parents every
// box to the group, so the caller handles only the returned group.
QGroupBox *frame(const char *name, const QString &title, std::initializer_list<Field> fields)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(name));
    auto *form = new QFormLayout(box);
    for (const Field &f : fields) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setMinimumWidth(260);
        form->addRow(QString::fromLatin1(f.label), edit);
    }
    return box;
}

}  // namespace

frmInformant::frmInformant() : Form(QStringLiteral("frmInformant"))
{
    setWindowTitle(QStringLiteral("Information"));
    auto *layout = new QVBoxLayout(this);
    // The employer group has an empty title, unlike the other two.
    layout->addWidget(frame("fraEmployer", QString(),
                            {{"txtEmployer", "Employer"}, {"txtEmployerAddress", "Address"}, {"txtEmployerTelNo", "Tel. No."}}));
    layout->addWidget(frame("fraBill", QStringLiteral("Responsible for the Bill"),
                            {{"txtBillName", "Name"},
                             {"txtBillAddress", "Address"},
                             {"txtBillTelNo", "Tel. No."},
                             {"txtBillEmployer", "Employer"},
                             {"txtBillEmployerAddress", "Address"},
                             {"txtHospitalPlan", "Hospital Plan"},
                             {"txtAccountCode", "Account Code"}}));
    layout->addWidget(frame("fraInformant", QStringLiteral("Informant"),
                            {{"txtInformantName", "Name"},
                             {"txtInformantAddress", "Address"},
                             {"txtRelationship", "Relationship"},
                             {"txtInformantTelNo", "Tel. Number"}}));
    auto *ok = platform::commandButton(QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
    platform::addButtonRow(layout, {ok});
    // The layout fixes the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
    connect(ok, &QPushButton::clicked, this, [this] { unload(); });
}

}  // namespace app
