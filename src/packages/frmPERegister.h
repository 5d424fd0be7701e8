#pragma once

#include "app/PackagePick.h"
#include "packages/RegistrationEntry.h"
#include "platform/Money.h"

class QLabel;

namespace platform {
class Grid;
}

namespace packages {

class ChargeLineEditor;

// Registers an examinee whose admission exists into a client company's
// package: a proposed control number, the examiner, the case type, the
// package's charge lines and its total. Saving stores the lines and the
// request under new numbers in one transaction and offers the charge slip.
// Opened only by the patient search ("SearchPatient", nothing charged yet).
class frmPERegister : public RegistrationEntry {
    Q_OBJECT
public:
    frmPERegister();

    // The package's lines into the grid, amounts as "1500.00".
    void Load_PackageDetails(const QString &packageCode);
    // The package's total as the price list keeps it: " 1,500.00", " 0.00" for none.
    // lblTotal shows the total of the lines the save posts, kept current as
    // they change; lblPackagePrice this price beside it when the two differ.
    QString Sum_AmountsDetails();
    // The admission's package into the package boxes; both stay when it has none.
    void Fill_Packages(const QString &idNum);
    // One charge line; a refusal is shown (its text, title "Message") and false returned.
    bool SavePackage_ToBillingandMaster(const QString &hospNum, const QString &idNum, const QString &requestNum,
                                        const QString &itemId, platform::Money amount, const QString &doctorId,
                                        const QString &userId, const QString &refNum, const QString &accountNum,
                                        const QString &revenueId, const QString &packageId);
    // Checks the registration (the package typed is the one whose lines are
    // shown, and it bills at least one line), then draws the request and
    // charge-slip numbers and stores every charge line and the request in
    // one transaction: all of them or, on any refusal, none. True when stored.
    bool Save_Charges();
    // The package grid enters lines without the previous-line rule.
    bool Valid_PreviewsRow() const { return false; }
    // The server's proposal for the next control number, "00001" without one.
    // The first activation proposes it; the save stores the next one when
    // another registration took it meanwhile (RegistrationEntry).
    QString GetLastControlNumber();

    // The numbers of the last save attempt (RefNum is the charge slip's).
    QString RequestNum, RefNum;

    QLineEdit *txtPackageCode, *txtPackageName, *txtEntry;
    QPushButton *cmdSearch, *cmdOther;
    platform::Grid *grdDetails;
    QLabel *lblTotal, *lblPackagePrice;
    ChargeLineEditor *editor;

protected:
    void onLoad() override;
    void firstActivation() override;
    bool saveMayBeOffered() const override { return !m_codeRefused; }

private:
    // A grid row the save posts: one with a description.
    struct Line {
        int row;
        QString centre, item, description, amountText;
    };
    QList<Line> postedLines() const;
    void showTotal();
    // The package pick (app::pickPackage); a picked package's lines are
    // loaded, a refused code is said with `after` behind what to do and
    // takes away the package shown before it (showNoPackage).
    app::PackagePick::Result pickPackage(const QString &after = QString());
    // No package: its name, lines, total and price cleared.
    void showNoPackage();
    // A code that is not the package whose lines are shown is looked up
    // first (as Enter does) and the save stops so the clerk sees its lines;
    // a code of no package the examinee may take, or a package without a
    // charge line, is refused.
    bool refusePackageNotShown();
    void otherRequest();
    void save();

    QString m_packagePrice;  // Sum_AmountsDetails() of the package picked
    QString m_shownPackage;  // the package whose lines the grid holds
    bool m_codeRefused = false;  // the code box holds a code the pick refused; Save is not offered
    QString m_refusal;       // a refused line's message, shown after the rollback
    QString m_renumbered;    // the save stored another control number than proposed: said after the commit
    // What the save stores (the visit's package posting) and how the clerk
    // is told of it (with its numbers, once drawn).
    platform::SaveName saveName(const QString &control) const;
    // The slip and control number of the save being committed, which a
    // save whose commit the link cut and that was stored after all goes on
    // with.
    QString m_committedSlip, m_committedControl;
};

}  // namespace packages
