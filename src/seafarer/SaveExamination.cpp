#include "seafarer/SaveExamination.h"

#include <QPointer>
#include <functional>

#include "app/ExamKey.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/fields/FieldTable.h"
#include "platform/fields/Groups.h"
#include "seafarer/Globals.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/Picture.h"
#include "seafarer/ReleaseRight.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "server/procedures/Keys.h"
#include "server/records/PhysicalExamination.h"
#include "suite/CurrentUser.h"

namespace seafarer {

namespace controls = platform::controls;
using platform::MsgButtons;
using platform::MsgIcon;

const char *const kExaminationReports[3] = {"prepost_new_Page1.rpt", "prepost_new_Page2.rpt", "SubPrepost.rpt"};

namespace {

const QString kTitle = QStringLiteral("Messsage");
const QString kSaved = QStringLiteral("Data successfully saved.");
const QString kNotSaved = QStringLiteral("Data NOT saved, try again.");
// Saving again would be refused again: the reason says to open the examination again.
const QString kNotSavedChanged = QStringLiteral("Data NOT saved.");

void tell(const QString &text, MsgIcon icon)
{
    platform::msgBox(text, MsgButtons::OK, icon, kTitle);
}

QString reasonOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const platform::DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

QString registrationNumber(platform::Form &page1)
{
    return controls::text(&page1, QStringLiteral("txtIDNum")).trimmed();
}

// Without a registration number a save or a printout would have no row.
bool refusedWithoutNumber(const QString &idNum)
{
    if (!idNum.isEmpty())
        return false;
    tell(QStringLiteral("There is no registration number. Open the examinee's examination from the worklist first."),
         MsgIcon::Exclamation);
    return true;
}

// Every walk-in's registration number is "WALKIN": only his request's slip
// (the Transaction No.) tells his examination from another walk-in's.
const QString kWalkInWithoutSlip =
    QStringLiteral("Every walk-in has the registration number \"WALKIN\": without the Transaction No. of the "
                   "walk-in's request the examination cannot be told from another's. Open the walk-in's "
                   "examination from his request. Nothing was saved.");

bool isWalkInWithoutSlip(const QString &idNum, const QString &slip)
{
    return server::procedures::isWalkIn(idNum) && slip.isEmpty();
}

bool isReleaseColumn(const QString &column)
{
    return column.compare(QLatin1String("isReleased"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("ReleasedDate"), Qt::CaseInsensitive) == 0;
}

// A release date as compared: no date and 01/01/1900 are the same.
QDate releaseDateOf(const QVariant &value)
{
    const QDate d = platform::fields::storedDate(value);
    return d.isValid() && d != platform::fields::noDate() ? d : QDate();
}

void showReports(platform::Form &page1, const QString &idNum, const QString *employeeCode)
{
    QPointer<platform::Form> window(&page1);
    window->setCursor(Qt::WaitCursor);
    // A walk-in's reports print his request's examination.
    const QString slip = app::storedSlipOf(&page1);
    for (int i = 0; i < 3; ++i) {
        QVariantList parameters{idNum};
        if (i == 0)
            parameters << (employeeCode ? *employeeCode : QStringLiteral(""));
        parameters << slip;
        QString database = QStringLiteral("REGISTER");
        if (!ModFunc_PrepareReport(database, programFolder() + QLatin1Char('\\') + QLatin1String(kExaminationReports[i]),
                                   parameters))
            break;  // the service has told the user why
        ModFunc_ShowReport(false, QStringLiteral("Report Generation"), false);
    }
    // The reports have read the picture; it is not left on disk.
    RemovePatientPicture();
    if (window)
        window->unsetCursor();
}

// What a store of the two pages came to.
struct Stored {
    bool stored = false;
    bool releaseRefused = false;  // the release was left as it was stored
    QString failure;              // the database's reason; empty: none
    bool changedElsewhere = false;  // refused: another workstation stored the row since it was read
    bool mayHaveStored = false;     // the failure's words say what became of the save
};

// Writes the two pages into the examination's row by column name (a
// walk-in's by his request's slip, refused without one): created with its
// keys when missing, the release changed only when `mayRelease`
// says the user may, nothing of it stored when a column had to be added.
// A save named `name` (its window's) first learns what became of an
// earlier one whose commit the link cut, before the row's revision is
// checked: the window's own, learned stored, is this save (page 1 holds
// the revision it stored) and nothing is written again.
Stored storeExamination(platform::Database &db, const platform::fields::Pages &pages,
                        const std::function<bool(platform::Database &)> &mayReleaseIn,
                        const platform::SaveName &name = {})
{
    QWidget *page1 = pages.value(kPhysicalPage);
    const QString idNum = controls::text(page1, QStringLiteral("txtIDNum")).trimmed();
    const QString slip = app::storedSlipOf(qobject_cast<platform::Form *>(page1));
    const server::records::RecordDef &record = server::records::physicalExamination();
    Stored out;
    if (isWalkInWithoutSlip(idNum, slip)) {
        out.failure = kWalkInWithoutSlip;
        return out;
    }
    auto *form = qobject_cast<platform::Form *>(page1);
    try {
        if (name.named() && db.learnBeforeSave(name) == platform::Database::EarlierSave::Stored) {
            app::noteSaved(form);
            out.stored = true;
            return out;
        }
        // Every value is worked out before anything is written.
        const QDateTime now = db.serverNow();
        const QList<platform::fields::StoredValue> values =
            physicalExamRecord().encode(pages, now) + physicalExamOwnFields().encode(pages, now);
        const bool mayRelease = mayReleaseIn(db);

        QString error;
        const QString slipColumn = QString::fromLatin1(server::records::kRequestSlipColumn);
        if (!gPhysicalExamRecordset.open(db, record, {{QStringLiteral("idnum"), idNum}, {slipColumn, slip}}, &error))
            throw platform::DbError(error);
        // Only the examination the window shows is replaced: refused when
        // another workstation stored it since.
        gPhysicalExamRecordset.expectRevision(app::openedRevision(form));
        gPhysicalExamRecordset.nameSave(name);
        const bool created = gPhysicalExamRecordset.eof();
        QVariant storedReleased = QStringLiteral("N");
        QVariant storedReleaseDate;
        if (created) {
            gPhysicalExamRecordset.addNew();
            Globals_SetField(QStringLiteral("HospNum"), controls::text(page1, QStringLiteral("txtHospNo")));
            Globals_SetField(QStringLiteral("idnum"), idNum);
            Globals_SetField(slipColumn, slip);
        } else {
            storedReleased = gPhysicalExamRecordset.value(QStringLiteral("isReleased"));
            storedReleaseDate = gPhysicalExamRecordset.value(QStringLiteral("ReleasedDate"));
        }
        gColumnAdded = false;

        QVariant wantedReleased, wantedReleaseDate;
        for (const platform::fields::StoredValue &v : values) {
            const server::records::RecordColumn *column = record.column(v.column);
            if (column && column->keyOnInsert)
                continue;  // an existing row keeps its keys
            if (!mayRelease && isReleaseColumn(v.column)) {
                // Only a user with the release right changes the release.
                const bool flag = v.column.compare(QLatin1String("isReleased"), Qt::CaseInsensitive) == 0;
                (flag ? wantedReleased : wantedReleaseDate) = v.value;
                if (created)
                    Globals_SetField(v.column, flag ? storedReleased : storedReleaseDate);
                continue;
            }
            Globals_SetField(v.column, v.value);
        }
        if (!mayRelease) {
            const bool wants = platform::toText(wantedReleased).trimmed() == QLatin1String("Y");
            const bool has = platform::toText(storedReleased).trimmed() == QLatin1String("Y");
            out.releaseRefused =
                wants != has || (wants && releaseDateOf(wantedReleaseDate) != releaseDateOf(storedReleaseDate));
        }

        // A field that could not be set (its column was missing and has been
        // added) stores nothing of this save: the next one stores it all.
        if (gColumnAdded)
            gPhysicalExamRecordset.cancelUpdate();
        else if (gPhysicalExamRecordset.update(&error)) {
            out.stored = true;
            app::setOpenedRevision(form, gPhysicalExamRecordset.revision());
        } else {
            out.failure = error;
            out.changedElsewhere = gPhysicalExamRecordset.changedElsewhere();
            out.mayHaveStored = gPhysicalExamRecordset.mayHaveStored();
        }
    } catch (const std::exception &e) {
        gPhysicalExamRecordset.cancelUpdate();
        out.failure = reasonOf(e);
        const auto *failure = dynamic_cast<const platform::DbError *>(&e);
        out.mayHaveStored = failure && failure->mayHaveStored();
    }
    gPhysicalExamRecordset.close();
    return out;
}

}  // namespace

bool SaveExamination(platform::Form &page1)
{
    const QString idNum = registrationNumber(page1);
    if (refusedWithoutNumber(idNum))
        return false;
    if (isWalkInWithoutSlip(idNum, app::storedSlipOf(&page1))) {
        tell(kWalkInWithoutSlip, MsgIcon::Exclamation);
        return false;
    }

    const Stored out = storeExamination(
        suite::currentUser().SQLConnection(), {&page1, gExamForm()},
        [](platform::Database &db) { return hasReleaseRight(db, suite::currentUser().employeeCode()); },
        app::examinationSave(&page1));
    if (!out.failure.isEmpty()) {
        tell(out.mayHaveStored ? out.failure
                               : (out.changedElsewhere ? kNotSavedChanged : kNotSaved) + QLatin1Char('\n') + out.failure,
             MsgIcon::Critical);
    } else if (out.stored) {
        if (out.releaseRefused)
            tell(QStringLiteral("You do not hold the right to release results: the release of this examination was "
                                "not changed."),
                 MsgIcon::Exclamation);
        tell(kSaved, MsgIcon::Information);
    } else {
        tell(kNotSaved, MsgIcon::Information);
    }
    ExtractPatientPicture(page1);
    return out.stored;
}

QString storeExaminationWithEveryRight(platform::Database &db, const platform::fields::Pages &pages)
{
    const Stored out = storeExamination(db, pages, [](platform::Database &) { return true; });
    if (out.stored)
        return {};
    return out.failure.isEmpty() ? kNotSaved : out.failure;
}

void SaveAndPrintExamination(platform::Form &page1)
{
    // Reports print what is stored, so only after a save that stored the row.
    if (!SaveExamination(page1))
        return;
    const QString employeeCode = suite::currentUser().employeeCode();
    showReports(page1, registrationNumber(page1), &employeeCode);
}

void PrintExamination(platform::Form &page1)
{
    const QString idNum = registrationNumber(page1);
    if (refusedWithoutNumber(idNum))
        return;
    ExtractPatientPicture(page1);
    showReports(page1, idNum, nullptr);
}

void installExaminationActions()
{
    PhysicalExamActions &actions = physicalExamActions();
    actions.save = [](platform::Form &page) { SaveExamination(page); };
    actions.saveAndPrint = [](platform::Form &page) { SaveAndPrintExamination(page); };
    actions.print = [](platform::Form &page) { PrintExamination(page); };
}

}  // namespace seafarer
