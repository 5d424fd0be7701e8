#include <QDate>

#include "platform/ControlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/procedures/Keys.h"

// The service sections' exam lists, the log book of requested section exams,
// out-patient consultations and the department's own patient records.
namespace server::procedures {

using platform::argText;
using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

// One section's exam list (Description, code), read whole in code order.
Procedures::Body examList(const QString &table)
{
    return [table](Database &db, const QVariantList &) {
        return db.query(QStringLiteral("SELECT Description, code FROM STATION.%1 ORDER BY code").arg(table));
    };
}

// (hospital number, exam code, description, section code, doctor, user
// (ignored: the logged-in user is recorded)): one requested section exam.
Recordset saveToLogBook(Database &db, const QVariantList &args)
{
    const QString user = db.requireSessionUser();
    const QString hosp = requireKey(args, 0, QStringLiteral("spVes_Save2LogBook"), QStringLiteral("hospital number"));
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelLogBook (HospNum, ItemID, Description, SectionID, DoctorID, UserID, TransDate) "
                           "VALUES (?, ?, ?, ?, ?, ?, %1)")
                .arg(db.dialect().nowExpr()),
            {hosp, argText(args, 1).trimmed(), argText(args, 2).trimmed(), argText(args, 3).trimmed(),
             argText(args, 4).trimmed(), user});
    return {};
}

// (hospital number, control number, last, first and middle name, account,
// history, findings, diagnosis, treatment, work-up, disposition, doctor):
// one consultation by the logged-in user, its control number stored as it
// reads. A control number another hospital number holds is refused.
Recordset saveConsultation(Database &db, const QVariantList &args)
{
    const QString user = db.requireSessionUser();
    const QString hosp = requireKey(args, 0, QStringLiteral("spVes_SaveConsultation"), QStringLiteral("hospital number"));
    const QString control = controlNumberArg(args, 1, QStringLiteral("spVes_SaveConsultation"));
    refuseControlNumberOfAnother(db, control, hosp);
    QVariantList values{hosp, control};
    for (int i = 2; i < 13; ++i)
        values << argText(args, i).trimmed();
    values << user;
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelConsultation (HospNum, ControlNum, LastName, FirstName, MiddleName, "
                           "AccountNum, History, Findings, Diagnosis, Treatment, Workup, Disposition, DoctorID, UserID, TransDate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                .arg(db.dialect().nowExpr()),
            values);
    return {};
}

// (last, first and middle name, company code, street, barangay, address
// code, sex, birth date "MM/dd/yyyy" (the empty mask: none), civil status,
// nature of work, age, telephone, social-security number, nationality,
// spouse, father, mother): a new department patient under the next
// "VesPatient" number, which the one row returned names (PatientID).
Recordset newRecord(Database &db, const QVariantList &args)
{
    const QString procedure = QStringLiteral("spVes_NewRecord");
    const QString user = db.requireSessionUser();
    const QString last = requireKey(args, 0, procedure, QStringLiteral("last name"));
    const QString birthText = argText(args, 8).trimmed();
    QVariant birth;
    if (!birthText.isEmpty() && birthText != QLatin1String("/  /")) {
        const QDate date = QDate::fromString(birthText, QStringLiteral("MM/dd/yyyy"));
        if (!date.isValid())
            throw DbError(QStringLiteral("%1: '%2' is not a birth date (MM/DD/YYYY).").arg(procedure, birthText));
        birth = date.startOfDay();
    }
    const QString ageText = argText(args, 11).trimmed();
    bool ageOk = false;
    const int age = ageText.toInt(&ageOk);
    if (!ageText.isEmpty() && !ageOk)
        throw DbError(QStringLiteral("%1: '%2' is not an age.").arg(procedure, ageText));
    const QString id = QString::number(drawUnusedNumber(db, QStringLiteral("VesPatient")));
    QVariantList values{id, last};
    for (int i : {1, 2, 3, 4, 5, 6, 7})
        values << argText(args, i).trimmed();
    values << birth << argText(args, 9).trimmed() << argText(args, 10).trimmed() << (ageOk ? QVariant(age) : QVariant());
    for (int i : {12, 13, 14, 15, 16, 17})
        values << argText(args, i).trimmed();
    values << user;
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelPatient (PatientID, LastName, FirstName, MiddleName, CompanyCode, Street, "
                           "Barangay, ZipCode, Sex, BirthDate, CivilStatus, Occupation, Age, TelNum, SSS, NationalityID, Spouse, "
                           "Father, Mother, UserID, TransDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                .arg(db.dialect().nowExpr()),
            values);
    return Recordset({QStringLiteral("PatientID")}, {{id}});
}

}  // namespace

// The sections' exam lists, the log book, consultations, department patients.
void registerStation()
{
    auto &p = Procedures::instance();
    using A = Procedures::Access;
    for (const char *section : {"XrayExams", "LaboratoryExams", "UltraExams", "CTExams", "AudioExams", "NuclearExams", "HSExams"})
        p.add(QStringLiteral("STATION..") + QString::fromLatin1(section), examList(QString::fromLatin1(section)));
    p.add(QStringLiteral("VESTREL..spVes_Save2LogBook"), saveToLogBook, A::Writes);
    p.add(QStringLiteral("VESTREL..spVes_SaveConsultation"), saveConsultation, A::Writes);
    p.add(QStringLiteral("VESTREL..spVes_NewRecord"), newRecord, A::Writes);
}

}  // namespace server::procedures
