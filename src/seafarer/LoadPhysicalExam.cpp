/*
 * Opens a stored seafarer examination in its two pages, page 1 and the companion page 2.
 * Globals_LoadPhysicalExam looks the row up by registration number and request slip. resetPages
 * then puts every control of both pages back to the state of a never-shown design window of the
 * same kind, so nothing of the previous examinee survives. A found row is written by
 * decodeInLoadOrder, first in physicalExamLoadOrder() and then through the record's own columns;
 * with no row, only the examinee's identity is written. The opened revision is noted on page 1
 * before the window is shown, and any failure resets the pages again and reports instead of
 * showing.
 */
#include "seafarer/LoadPhysicalExam.h"

#include <QHash>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "app/CodePicks.h"
#include "app/ExamKey.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/db/Recordset.h"
#include "platform/fields/FieldTable.h"
#include "platform/fields/Groups.h"
#include "seafarer/Globals.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/frmExaminationSeamens3.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "server/procedures/Keys.h"
#include "server/records/PhysicalExamination.h"
#include "suite/CurrentUser.h"

namespace seafarer {

namespace controls = platform::controls;
using namespace platform::fields;

const QStringList &physicalExamLoadOrder()
{
    // Built once, on the first call, and shared by every later caller; the list is never changed
    // afterwards.
    static const QStringList order = [] {
        QStringList o;
        // Appends each column name, read as Latin-1, in the order given.
        auto add = [&o](std::initializer_list<const char *> columns) {
            for (const char *c : columns)
                o << QString::fromLatin1(c);
        };
        // Page 1: examinee, vital signs, vision and hearing texts; the stored
        // BMI after the height and weight it would be computed from.
        add({"LastName", "FirstName", "MiddleName", "HospNum", "IDNum", "Height", "Weight", "BP", "BP_Diastolic",
             "Pulse", "Respiration", "Built", "UFarOD", "UFarOS", "CFarOD", "CFarOS", "UNearOD", "UNearOS", "CNearOD",
             "CNearOS", "HearAD", "HearAS", "CNearOU", "UNearOU", "CFarOU", "UFarOU", "BMI", "PrevHospExam"});
        add({"Rhythm", "RightEar", "LeftEar", "IDChecked", "HearingAid", "Glasses", "Vision", "Speech"});
        add({"Skin", "Head", "Eyes", "Pupils", "Ears", "Nose", "Mouth", "Neck", "Chest", "Lungs", "Heart", "Abdomen",
             "Anus", "GU", "Inguinals", "Reflexes", "Extremities", "Dental", "Opthalmoscopy", "EyeMovement", "Vascular",
             "Hernia", "Spine", "Neurological", "Psychiatric", "Appearance"});
        add({"SkinFind", "HeadFind", "EyesFind", "PupilsFind", "EarsFind", "NoseFind", "MouthFind", "NeckFind",
             "ChestFind", "LungsFind", "HeartFind", "AbdomenFind", "AnusFind", "GUFind", "InguinalsFind",
             "ReflexesFind", "ExtremitiesFind", "DentalFind"});
        // Tooth columns: four jaw prefixes times eight, so 32 names in the order UpperR1 …
        // UpperR8, UpperL1 …, ending with LowerL8; these are the four prefixes the teeth chart
        // stores under.
        for (const char *jaw : {"UpperR", "UpperL", "LowerR", "LowerL"})
            for (int i = 1; i <= 8; ++i)
                o << QString::fromLatin1(jaw) + QString::number(i);
        add({"OpthalmoscopyFind", "EyeMovementFind", "VascularFindings", "HerniaFindings", "SpineFindings",
             "NeurologicalFindings", "PsychiatricFindings", "GeneralFindings"});
        add({"RTest", "LTest", "R500", "R1000", "R2000", "R3000", "L500", "L1000", "L2000", "L3000"});
        // Page 2: results, each option before the box it unlocks.
        add({"ValidityDate", "XrayNum", "XrayFindings", "XrayType", "ECGFindings", "CBCFindings", "UrineFindings",
             "StoolFindings", "VDRLFindings", "HepaFindings", "AidsFindings", "PsychoFindings", "DrugFindings",
             "BloodType", "Restriction", "HCT", "WBC", "RBC", "UrineRBC", "UrineAlbumin", "UrineSugar", "FitForDuty",
             "FitService", "RestrictionCode", "RestrictionValue", "LPT", "LFT", "KFT", "FBS", "ESR", "StressTest", "HBT",
             "KUBXray", "KUBUltra", "Lumbo", "stoolculture", "BUA", "Summary1", "Summary2", "Summary3",
             "Recommendation", "Remarks", "Examiner", "isReleased", "ReleasedDate"});
        return o;
    }();
    return order;
}

// Only named controls that exist in both windows with the same class are touched; a live control
// with no twin in the design keeps whatever it holds.
void resetToDesign(QWidget *window, QWidget *design)
{
    struct Pair {
        QWidget *live;
        QWidget *design;
    };
    QList<Pair> pairs;
    // findChildren is recursive, so controls inside frames and tab pages are paired too.
    for (QWidget *d : design->findChildren<QWidget *>()) {
        const QString name = d->objectName();
        // Unnamed controls cannot be matched by name, and names starting with qt_ belong to Qt's
        // own internal child widgets, which follow their outer control.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QWidget *w = window->findChild<QWidget *>(name);
        // The exact class match is what makes the static_casts below valid: the design control is
        // cast to the type the live one was found to be, so a control whose class name differs is
        // not paired at all.
        if (w && qstrcmp(w->metaObject()->className(), d->metaObject()->className()) == 0)
            pairs << Pair{w, d};
    }
    // Options and boxes first: their reactions lock, unlock and empty other
    // controls, which the steps after them then set as designed.
    for (const Pair &p : pairs)
        if (auto *b = qobject_cast<QRadioButton *>(p.live); b && b->isChecked() && !static_cast<QRadioButton *>(p.design)->isChecked())
            unselect(window, b->objectName());
    // The whole check state is copied, so a tri-state box gets its partial state back too.
    for (const Pair &p : pairs)
        if (auto *b = qobject_cast<QCheckBox *>(p.live))
            b->setCheckState(static_cast<QCheckBox *>(p.design)->checkState());
    // Only options the design has checked are turned on, and only while they are off, so an option
    // already right runs no reaction.
    for (const Pair &p : pairs)
        if (auto *b = qobject_cast<QRadioButton *>(p.live); b && !b->isChecked() && static_cast<QRadioButton *>(p.design)->isChecked())
            b->setChecked(true);
    // Texts are written after all options and boxes, overwriting whatever their reactions put in
    // or emptied; the read-only flag is copied along with the text.
    for (const Pair &p : pairs) {
        if (auto *e = qobject_cast<QLineEdit *>(p.live)) {
            const auto *d = static_cast<QLineEdit *>(p.design);
            e->setText(d->text());
            e->setReadOnly(d->isReadOnly());
        } else if (auto *e = qobject_cast<QPlainTextEdit *>(p.live)) {
            const auto *d = static_cast<QPlainTextEdit *>(p.design);
            e->setPlainText(d->toPlainText());
            e->setReadOnly(d->isReadOnly());
        } else if (auto *e = qobject_cast<QTextEdit *>(p.live)) {
            const auto *d = static_cast<QTextEdit *>(p.design);
            e->setPlainText(d->toPlainText());
            e->setReadOnly(d->isReadOnly());
        } else if (auto *e = qobject_cast<QDateTimeEdit *>(p.live)) {
            e->setDateTime(static_cast<QDateTimeEdit *>(p.design)->dateTime());
        } else if (auto *e = qobject_cast<QAbstractSpinBox *>(p.live)) {
            if (auto *s = qobject_cast<QSpinBox *>(e))
                s->setValue(static_cast<QSpinBox *>(p.design)->value());
        } else if (auto *t = qobject_cast<QTabWidget *>(p.live)) {
            // A tab widget goes back to the tab the design shows.
            t->setCurrentIndex(static_cast<QTabWidget *>(p.design)->currentIndex());
        }
    }
    // Runs last, after every write, and compares WA_ForceDisabled, which Qt sets only on a widget
    // disabled by its own setEnabled(false), not on one disabled through its parent; so only the
    // explicit state is copied, and only widgets whose state differs are touched.
    for (const Pair &p : pairs) {
        const bool disabled = p.design->testAttribute(Qt::WA_ForceDisabled);
        if (p.live->testAttribute(Qt::WA_ForceDisabled) != disabled)
            p.live->setEnabled(!disabled);
    }
}

namespace {

// Both pages as a window of their kind opens: nothing of the examinee
// loaded before survives into the next one.
// A window of the page's kind as it is designed, made once and kept (never
// shown) to reset the live page from at every load.
QWidget *designOf(QWidget *page)
{
    // Keyed by object name and kept for the whole process; each design is made on first need and
    // reused at every later load.
    static QHash<QString, QWidget *> designs;
    QWidget *&design = designs[page->objectName()];
    if (design && qstrcmp(design->metaObject()->className(), page->metaObject()->className()) != 0)
        design = nullptr;  // another kind of window now bears the name
    if (!design)
        design = platform::Forms::instance().create(page->objectName());
    return design;
}


struct Identity {
    QString lastName, firstName, middleName, hospNum, idNum;
};

// Same order as the Identity fields and as values[] in writeIdentity; the two are matched by
// position.
const char *const kIdentityBoxes[] = {"txtSname", "txtFname", "txtMname", "txtHospNo", "txtIDNum"};

// Must be read before the pages are reset, since the reset empties these boxes.
Identity identityOf(QWidget *page1)
{
    return {controls::text(page1, QStringLiteral("txtSname")), controls::text(page1, QStringLiteral("txtFname")),
            controls::text(page1, QStringLiteral("txtMname")), controls::text(page1, QStringLiteral("txtHospNo")),
            controls::text(page1, QStringLiteral("txtIDNum"))};
}

void writeIdentity(QWidget *page1, const Identity &who)
{
    const QString values[] = {who.lastName, who.firstName, who.middleName, who.hospNum, who.idNum};
    // 5 is the length of both arrays.
    for (int i = 0; i < 5; ++i)
        controls::setText(page1, QString::fromLatin1(kIdentityBoxes[i]), values[i]);
}

// A registration number without a stored examination: the examinee of the
// visit it numbers, so that the save creates the row of this examinee.
Identity visitIdentity(platform::Database &db, const QString &idNum)
{
    Identity who;
    who.idNum = idNum;
    // The LEFT JOIN keeps a visit whose hospital number has no master row: the hospital number is
    // then filled and the names stay empty.
    const platform::Recordset rs =
        db.query(QStringLiteral("SELECT O.HospNum, M.LastName, M.FirstName, M.MiddleName "
                                "FROM Patient_Data.tbOutPatient O "
                                "LEFT JOIN Patient_Data.tbMaster M ON M.HospNum = O.HospNum WHERE O.IDNum = ?"),
                 {idNum});
    // With no visit row, only the registration number is set and the other fields stay empty.
    if (!rs.isEmpty()) {
        who.hospNum = rs.text(QStringLiteral("HospNum")).trimmed();
        who.lastName = rs.text(QStringLiteral("LastName")).trimmed();
        who.firstName = rs.text(QStringLiteral("FirstName")).trimmed();
        who.middleName = rs.text(QStringLiteral("MiddleName")).trimmed();
    }
    return who;
}

}  // namespace

void resetPages(const Pages &pages)
{
    // Null pages and pages with no design window are skipped, so one missing page does not stop
    // the other's reset.
    for (QWidget *page : pages)
        if (page)
            if (QWidget *design = designOf(page))
                resetToDesign(page, design);
}

void decodeInLoadOrder(const Pages &pages, const StoredRow &row, const std::function<bool(const Field &)> &write)
{
    const FieldTable &table = physicalExamRecord();
    // Each load-order column must be a field of physicalExamRecord(); one that is not throws
    // before anything after it is written, and Globals_LoadPhysicalExam catches that as any
    // std::exception.
    for (const QString &column : physicalExamLoadOrder()) {
        const Field *f = table.field(column);
        if (!f)
            throw std::logic_error("The load order names a column the examination record lacks: " + column.toStdString());
        // An empty std::function means every field is written.
        if (!write || write(*f))
            decodeField(pages, *f, row);
    }
    // The record's own columns follow, in the order of physicalExamOwnFields(), under the same
    // filter.
    for (const Field &f : physicalExamOwnFields().fields())
        if (!write || write(f))
            decodeField(pages, f, row);
}

void noteStoredRevision(platform::Form *page1)
{
    // Looks up only the revision column of the row matching page 1's registration number and
    // stored slip, the same two keys the loader uses, and hands the result to setOpenedRevision.
    const QString id = controls::text(page1, QStringLiteral("txtIDNum")).trimmed();
    const platform::Recordset rs = suite::currentUser().SQLConnection().query(
        QStringLiteral("SELECT %1 FROM %2 WHERE IDNum = ? AND %3 = ?")
            .arg(QLatin1String(server::records::kRevisionColumn), server::records::physicalExamination().qualifiedTable(),
                 QLatin1String(server::records::kRequestSlipColumn)),
        {id, app::storedSlipOf(page1)});
    app::setOpenedRevision(page1, rs);
}

}  // namespace seafarer

void Globals_LoadPhysicalExam(const QString &idNum, const QString &slip)
{
    using namespace seafarer;
    // Both pages must be live windows of exactly these classes; otherwise nothing is queried,
    // reset or shown.
    auto *page1 = qobject_cast<frmPhysicalExamSeamens *>(gPhysicalExamForm());
    auto *page2 = qobject_cast<frmExaminationSeamens3 *>(gExamForm());
    if (!page1 || !page2) {
        platform::msgBox(QStringLiteral("The seafarer examination opens only while \"SeaFarer\" is ticked."),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
        return;
    }
    const Pages pages{page1, page2};
    const QString id = idNum.trimmed();
    // A walk-in's examination is his request's; an admission's has no slip.
    // Never null: a null text would be bound as NULL and match nothing.
    const QString requestSlip = server::procedures::isWalkIn(id) ? slip.trimmed() : QString();
    const QString storedSlip = requestSlip.isEmpty() ? QStringLiteral("") : requestSlip;
    // What the opener wrote into page 1 stays when it is this examinee's.
    const Identity opener = identityOf(page1);
    try {
        platform::Database &db = suite::currentUser().SQLConnection();
        const platform::Recordset rs =
            db.query(QStringLiteral("SELECT * FROM %1 WHERE IDNum = ? AND %2 = ?")
                         .arg(server::records::physicalExamination().qualifiedTable(),
                              QLatin1String(server::records::kRequestSlipColumn)),
                     {id, storedSlip});
        // The reset comes only once the query has returned, and the slip is written after it,
        // since the reset would otherwise empty txtTransNo.
        resetPages(pages);
        controls::setText(page1, QStringLiteral("txtTransNo"), storedSlip);
        // The save is refused when another workstation stores this examination meanwhile.
        app::setOpenedRevision(page1, rs);
        // A found row fills both pages; otherwise only the identity boxes are written, and an
        // empty number writes nothing, leaving the pages as designed.
        if (!rs.isEmpty()) {
            decodeInLoadOrder(pages, StoredRow::fromRecordset(rs));
            // The examining physician's name, looked up by the stored code.
            app::showDoctorOf(page2, QStringLiteral("txtECode"), QStringLiteral("txtExaminer"));
        } else if (!id.isEmpty()) {
            // When the number the opener typed matches after trimming, the identity is kept as
            // typed; for example, an opener holding 123 and a request for 123 keeps the typed
            // names, while any other number takes them from the visit lookup.
            writeIdentity(page1, opener.idNum.trimmed() == id ? opener : visitIdentity(db, id));
        }
    } catch (const std::exception &e) {
        // Whatever was written stays out of reach of a save: no key is left.
        resetPages(pages);
        // A database error contributes its own message; any other exception, including the
        // load-order logic_error, contributes its what() text.
        const QString reason = dynamic_cast<const platform::DbError *>(&e)
                                   ? static_cast<const platform::DbError &>(e).message()
                                   : QString::fromUtf8(e.what());
        platform::msgBox(QStringLiteral("The examination of registration number %1 could not be opened.\n%2").arg(id, reason),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical);
        return;
    }
    // Reached only when loading succeeded: page 1 is shown without blocking, and its timer is
    // started.
    page1->showModeless();
    page1->timer()->start();
}
