/*
 * Drives the outpatient registration window end to end against a test database: each test fills
 * the form, clicks Save (or Print, Revoke or Restore), answers the scripted message boxes, then
 * reads the stored rows back. SaveTest wraps the hospital-number and visit-number procedures so
 * each draw is appended to `draws` in call order, and it puts every saved procedure body back
 * after each test. Tests may swap any of the three named procedures for bodies that fail, and must
 * put the noted wrapper back themselves. HeldSave plays another workstation whose transaction
 * stays open on its own connection and thread, so a save can be shown waiting on it.
 * SaveBothEnginesTest reruns the concurrency and counter cases once per backend, and
 * HeldCommitSaveTest cuts its own server while a commit is held.
 */
#include <QClipboard>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGuiApplication>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <atomic>
#include <functional>
#include <thread>

#include "app/ModFunc.h"
#include "platform/ui/Widgets.h"
#include "registration/RegistrationFixture.h"
#include "support/OwnServer.h"
#include "support/Paste.h"

namespace tst_save {

using namespace platform;
using registration::frmRegistration;

namespace {

// The two procedures that draw numbers: kDrawHosp for a new hospital number, kDrawOpd for a visit
// number. SetUp wraps both to note each call in `draws`.
const QString kDrawHosp = QStringLiteral("Patient_Data..sp_adm_GetNewHospNum");
const QString kDrawOpd = QStringLiteral("Patient_Data..sp_aopd_GetNewOPDID");
// The visit's save statement. It is not wrapped for noting, so m_noted has no entry for it and
// only m_saved can put it back.
const QString kSaveVisit = QStringLiteral("Patient_Data..sp_Ostrevanic_Update_tbOutpatient");

// Today's date at hour:15. For example, today(9) gives 09:15 today, and today(9).addDays(-1) gives
// yesterday at the same time.
QDateTime today(int hour = 8)
{
    return QDateTime(QDate::currentDate(), QTime(hour, 15));
}

// Another workstation's save, on its own connection in a thread: `work`
// runs inside its transaction, which stays open until a save of this
// workstation waits for it, as the server shows (SQLite's waits at its
// first statement, which nothing shows: there it is held 300 ms); then it
// commits. Made once the work is done and the transaction still open.
class HeldSave {
public:
    // Blocks the calling test until the thread has either run `work` inside its open transaction
    // or failed. The test's next click therefore always meets a transaction that is already held.
    HeldSave(const TestDatabase &t, std::function<void(Database &)> work)
        : m_thread([this, &t, work = std::move(work)] {
              try {
                  // A connection separate from db(). Its locks are held against the window's own
                  // connection, as another workstation's would be.
                  const std::unique_ptr<Database> other = t.openAnother();
                  const bool postgres = other->config().backend == DbConfig::Backend::Postgres;
                  Transaction tx(*other);
                  work(*other);
                  // Set only after `work` has run inside the still-open transaction. This release
                  // lets the constructor return.
                  m_held = true;
                  QElapsedTimer holding;
                  holding.start();
                  // On PostgreSQL the hold lasts at most 10 s and ends early once someone waits on
                  // it. SQLite gives no such sign, so the hold there is a flat 300 ms.
                  while (holding.elapsed() < (postgres ? 10000 : 300)) {
                      // Counts lock requests that are not granted and whose blockers include this
                      // backend. A count above zero means this workstation's save is now queued
                      // behind the held transaction.
                      if (postgres
                          && other->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted "
                                                          "AND pg_backend_pid() = ANY(pg_blocking_pids(pid))"))
                                     .toInt()
                                 > 0)
                          break;
                      // Polls every 5 ms, so the commit follows the other save's wait by about
                      // that much.
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  }
                  // Committing releases the waiting save, which then reads what `work` wrote.
                  tx.commit();
              } catch (const DbError &e) {
                  // A failure is kept for finish() to report. m_held is set here too, so the
                  // constructor does not wait forever when the connection or `work` throws.
                  m_failure = e.message().toStdString();
                  m_held = true;
              }
          })
    {
        // Spins in 5 ms steps on the atomic flag the thread sets. It writes nothing, so no other
        // order is needed.
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Joining here means no thread outlives the object that owns its flag and message.
    ~HeldSave() { finish(); }
    // Waits for its commit: what failed in it, else "".
    std::string finish()
    {
        // finish() may be called before the destructor calls it again. The joinable check makes
        // the second call a no-op.
        if (m_thread.joinable())
            m_thread.join();
        // Read only after join, so the thread's write to m_failure is complete. An empty string
        // means the held save committed.
        return m_failure;
    }

private:
    std::atomic<bool> m_held{false};
    std::string m_failure;
    // Declared last on purpose: members are built in declaration order, so m_held and m_failure
    // exist before the thread starts and touches them.
    std::thread m_thread;
};

}  // namespace

// Fixture for registration saves. It records which number draws ran during a test and restores
// every procedure it changed.
class SaveTest : public VisitTest {
protected:
    using VisitTest::VisitTest;
    void SetUp() override
    {
        // The base fixture must be set up first, because the procedures read below are looked up
        // after it runs.
        VisitTest::SetUp();
        // Keeps each procedure's own body so TearDown can restore it, whatever a test has swapped
        // in.
        for (const QString &name : {kDrawHosp, kDrawOpd, kSaveVisit})
            m_saved[name] = Procedures::instance().find(name)->body;
        // Every draw is noted, in order.
        for (const QString &name : {kDrawHosp, kDrawOpd}) {
            // Copied so the wrapper calls the original body even after the registry entry is
            // replaced by the wrapper itself.
            Procedures::Body body = m_saved[name];
            // `this` is captured, so the wrapper appends to the running fixture's `draws`.
            // TearDown removes the wrapper before the fixture goes away.
            m_noted[name] = [this, name, body](Database &d, const QVariantList &a) {
                draws << name;
                return body(d, a);
            };
            // Writes access is kept on the wrapper, as on every replacement this fixture installs.
            replace(name, m_noted[name]);
        }
    }
    void TearDown() override
    {
        // Puts back the unwrapped bodies of all three procedures, undoing both the noting wrappers
        // and any failing body a test left in place.
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it)
            Procedures::instance().add(it.key(), it.value(), Procedures::Access::Writes);
        VisitTest::TearDown();
    }
    void replace(const QString &name, Procedures::Body body)
    {
        Procedures::instance().add(name, std::move(body), Procedures::Access::Writes);
    }
    // Reads the counter's current value as text, for example "600011". The next draw is expected
    // to hand out this value plus one.
    QString counter(const QString &name)
    {
        return db().scalar(QStringLiteral("SELECT Value FROM Patient_Data.tbCounter WHERE Name = ?"), {name}).toString();
    }
    // What a clerk fills in for a new visit.
    void fillVisit(frmRegistration *r)
    {
        r->txtLastname->setText(QStringLiteral("Bautista"));
        r->txtFirstname->setText(QStringLiteral("Lara"));
        r->txtMiddleName->setText(QStringLiteral("Cruz"));
        r->txtHousestreet->setText(QStringLiteral("7 pier st."));
        r->txtBarangay->setText(QStringLiteral("harbour"));
        r->txtZipcode->setText(QStringLiteral("4100"));
        r->txtTelNum->setText(QStringLiteral("555-0404"));
        r->optFemale->setChecked(true);
        r->txtBirthDate->setMaskedText(QStringLiteral("02/03/1991"));
        // This is the age typed into the form; nothing later checks it against the birth date.
        r->txtAge->setText(QStringLiteral("35"));
        r->cboCivilStatus->setCurrentText(QStringLiteral("Married"));
        r->optHospPlan[1]->setChecked(true);
        r->txtAccount[0]->setText(QStringLiteral("AR-1002"));
        r->txtPackageCode->setText(QStringLiteral("PKG-ANN"));
        r->txtRemarks->setText(QStringLiteral("annual"));
        r->txtGuarantor[0]->setText(QStringLiteral("G NAME"));
        r->txtGuarantor[1]->setText(QStringLiteral("G ADDRESS"));
        // The guarantor boxes are filled out of index order. The first test shows box 3 landing in
        // GuarantorTelnum and box 2 in GuarantorEmployer, whatever the texts say.
        r->txtGuarantor[3]->setText(QStringLiteral("G EMPLOYER"));
        r->txtGuarantor[2]->setText(QStringLiteral("G TEL"));
        r->txtGuarantor[4]->setText(QStringLiteral("G EMP ADDRESS"));
        r->txtInformant[0]->setText(QStringLiteral("I NAME"));
        r->txtInformant[1]->setText(QStringLiteral("I ADDRESS"));
        // Informant box 3 holds the relation and box 2 the telephone, matching InformantRelation
        // and InformantTelNum in the first test.
        r->txtInformant[3]->setText(QStringLiteral("SISTER"));
        r->txtInformant[2]->setText(QStringLiteral("I TEL"));
        r->txtEmployer[0]->setText(QStringLiteral("NORTHSTAR"));
        r->txtService[0]->setText(QStringLiteral("MED"));
        r->txtService[8]->setText(QStringLiteral("SUR"));
        r->txtDoctor[0]->setText(QStringLiteral("D001"));
        r->txtDoctor[2]->setText(QStringLiteral("D002"));
        r->txtWeight->setText(QStringLiteral("55"));
        r->txtTemperature->setText(QStringLiteral("36.5"));
        r->txtBP->setText(QStringLiteral("110/70"));
        r->optConsType[1]->setChecked(true);
        r->dtpAdmDate->setDate(QDate::currentDate());
        // The first test expects the time 14:05 to be stored as the text "14:05" in TimeIn.
        r->txtAdmTime->setTime(QTime(14, 5));
    }
    // Today's visit opened through EDIT, as the index's question opens it.
    frmRegistration *openEdit(const QString &hospNum, const QString &visit)
    {
        // Sets the same fields a caller would set, then loads the visit through SearchPatient
        // before showing the window.
        frmRegistration *r = reg();
        r->FormType = QStringLiteral("EDIT");
        r->HospNum = hospNum;
        r->AdmissionNumber = visit;
        // Fails the test without stopping it if the visit cannot be found; the window is still
        // shown.
        EXPECT_TRUE(r->SearchPatient());
        return show();
    }
    QString registered(const QString &hospNum, const QString &opd)
    {
        // Builds the success message. The visit number is passed without its B, because the
        // template appends it: registered("100011", "600012") ends with "Case # (600012B).".
        return QStringLiteral("BAUTISTA, LARA CRUZ was registered as Hosp. # (%1) and Case # (%2B).").arg(hospNum, opd);
    }

    // Filled by the noting wrappers, in call order. Tests clear it themselves between saves.
    QStringList draws;
    QHash<QString, Procedures::Body> m_saved;
    // Kept so a test that swaps in a failing draw can restore the noting wrapper, not the bare
    // body, and go on counting draws.
    QHash<QString, Procedures::Body> m_noted;  // the draws, noted as they run
};

TEST_F(SaveTest, ANewPatientDrawsBothNumbersAndEveryValueLandsInItsPlace)
{
    // Each draw returns its counter plus one. A HospNum counter of 100010 gives hospital number
    // 100011, and the visit's IDNum is the OPD number followed by B.
    const qint64 hosp = counter(QStringLiteral("HospNum")).toLongLong() + 1;
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    const QString hospNum = QString::number(hosp), visit = QString::number(opd) + QLatin1Char('B');
    frmRegistration *r = openNewPatient();
    fillVisit(r);
    ScriptedMessages script;
    // This overload also checks the box's title and answers OK.
    script.expect(registered(hospNum, QString::number(opd)), QStringLiteral("Notification"), MsgResult::OK);
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    // A new patient costs two draws, the hospital number first and then the visit number.
    EXPECT_EQ(draws, (QStringList{kDrawHosp, kDrawOpd}));
    EXPECT_FALSE(r->isVisible());

    const Recordset m = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbMaster WHERE HospNum = ?"), {hospNum});
    ASSERT_EQ(m.recordCount(), 1);
    // Stored in capitals. Female is stored as F, and Married as "2".
    const QStringList masterCols = {"LastName", "FirstName", "MiddleName", "HouseStreet", "Barangay", "ZipCode", "Sex",
                                    "CivilStatus", "TelNum", "Employer"};
    const QStringList masterValues = {"BAUTISTA", "LARA", "CRUZ", "7 PIER ST.", "HARBOUR", "4100", "F", "2", "555-0404",
                                      "NORTHSTAR"};
    for (int i = 0; i < masterCols.size(); ++i)
        EXPECT_EQ(m.text(masterCols[i]), masterValues[i]) << masterCols[i].toStdString();
    // The masked birth date 02/03/1991 is read month first, giving February 3.
    EXPECT_EQ(ModFunc_ParseDate(m.value(QStringLiteral("BirthDate"))), QDate(1991, 2, 3));

    const Recordset v = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {visit});
    ASSERT_EQ(v.recordCount(), 1);
    const QList<QPair<QString, QString>> expected = {
        {"HospNum", hospNum}, {"AccountNum", "AR-1002"}, {"CompanyID", "NSM"}, {"Remarks", "ANNUAL"},
        {"ServiceID1", "MED"}, {"ServiceID5", "SUR"}, {"DoctorID1", "D001"}, {"DoctorID2", "D002"},
        {"HospPlan", "C"}, {"Consultationtype", "W"}, {"Weight", "55"}, {"Temperature", "36.5"},
        {"BloodPressure", "110/70"}, {"PatientType", "N"}, {"UserID", "CLK"}, {"PackageId", "PKG-ANN"},
        {"GuarantorName", "G NAME"}, {"GuarantorAddress", "G ADDRESS"}, {"GuarantorTelnum", "G EMPLOYER"},
        {"GuarantorEmployer", "G TEL"}, {"GuarantorEmployerAddress", "G EMP ADDRESS"}, {"InformantName", "I NAME"},
        {"InformantRelation", "SISTER"}, {"InformantTelNum", "I TEL"}, {"OPDStatus", ""}};
    // Structured bindings over the pairs make each failed column print its own name.
    for (const auto &[column, value] : expected)
        EXPECT_EQ(v.text(column), value) << column.toStdString();
    EXPECT_EQ(ModFunc_ParseDate(v.value(QStringLiteral("AdmDate"))), QDate::currentDate());
    EXPECT_EQ(v.text(QStringLiteral("TimeIn")), QStringLiteral("14:05"));
}

TEST_F(SaveTest, APatientInTheFileDrawsOnlyTheVisitNumberAndEditDrawsNone)
{
    // Only the visit number will be drawn, because the patient already has hospital number 100003.
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
    r->optHospPlan[1]->setChecked(true);
    r->txtAccount[0]->setText(QStringLiteral("AR-1001"));
    // Switching the plan back to index 0 keeps the account code typed under plan 1. That code is
    // stored with plan P.
    r->optHospPlan[0]->setChecked(true);  // the code stays and is sent
    ScriptedMessages script;
    script.expect(QStringLiteral("SANTOS, MARIA REYES was registered as Hosp. # (100003) and Case # (%1B).").arg(opd));
    r->cmdSave->click();
    EXPECT_EQ(draws, QStringList{kDrawOpd});
    const QString visit = QString::number(opd) + QLatin1Char('B');
    // A patient already on file is stored as type O; a new patient in the first test is stored as
    // N.
    EXPECT_EQ(visitColumn(visit, QStringLiteral("PatientType")), QStringLiteral("O"));
    EXPECT_EQ(visitColumn(visit, QStringLiteral("HospPlan")), QStringLiteral("P"));
    EXPECT_EQ(visitColumn(visit, QStringLiteral("AccountNum")), QStringLiteral("AR-1001"));
    // Flushes deferred deletes so the closed window is destroyed before the next pick opens
    // another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The same patient again: today's visit is corrected, no number drawn.
    draws.clear();
    // Leaves a stale N in the shared registration state, to show that editing keeps the stored O
    // instead of taking it.
    registration::registrationState().PatientType = QStringLiteral("N");  // another patient's, left over
    // The second pick finds today's visit and asks whether to edit it. Yes opens that visit for
    // correction. The message has two spaces before "has".
    script.expect(QStringLiteral("Patient SANTOS, MARIA REYES  has current OPD Registration record with OPD # %1.\r\n"
                                 "Do you want to Edit his/her record?").arg(visit),
                  MsgResult::Yes);
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    r = show();
    r->txtRemarks->setText(QStringLiteral("corrected"));
    script.expect(QStringLiteral("SANTOS, MARIA REYES was updated: Hosp. # (100003) and Case # (%1).").arg(visit));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(draws.isEmpty());
    // RegOPDNum holds the number without its B.
    EXPECT_EQ(r->RegOPDNum, QString::number(opd));
    EXPECT_EQ(visitColumn(visit, QStringLiteral("Remarks")), QStringLiteral("CORRECTED"));
    EXPECT_EQ(visitColumn(visit, QStringLiteral("PatientType")), QStringLiteral("O"));
    // The correction adds no row: the patient's rows total two, today's visit among them.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient WHERE HospNum = '100003'")).toInt(), 2);
}

TEST_F(SaveTest, WhatThePatientsFileHoldsIsShownAndSavedWholeWithTheBloodTypeAndEveryLetterTyped)
{
    // Each long value is cut one short of its column's width and ends in Z. A stored Z proves the
    // last character survived: here, 99 characters plus Z make 100.
    const QString street = QStringLiteral("UNIT 12, HARBOUR VIEW TOWERS, 1500 NORTH PIER ROAD CORNER LIGHTHOUSE STREET, "
                                          "VELMAR DISTRICT, LOWER TOWN").left(99) + QLatin1Char('Z');
    const QString employer = QString(QStringLiteral("NORTHSTAR MARITIME SERVICES ")).repeated(4).left(99) + QLatin1Char('Z');
    // The employer address is 199 characters plus Z, 200 in all.
    const QString employerAddress = QString(QStringLiteral("12TH FLOOR, PORT AUTHORITY BUILDING ")).repeated(6).left(199) + QLatin1Char('Z');
    const QString tel = QStringLiteral("(02) 8555-0101 LOC 220 / 0917-1");
    ASSERT_EQ(street.size(), 100);
    // Written behind the window's back, so the test checks what a pick loads from the file and not
    // what was typed.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET HouseStreet = ?, TelNum = ?, Employer = ?, EmployerAddress = ?, "
                             "EmployerTelNum = ? WHERE HospNum = '100003'"),
              {street, tel.left(30), employer, employerAddress, tel.left(30)});
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    EXPECT_EQ(r->txtHousestreet->text(), street);
    EXPECT_EQ(r->txtTelNum->text(), tel.left(30));
    EXPECT_EQ(r->txtEmployer[0]->text(), employer);
    EXPECT_EQ(r->txtEmployer[1]->text(), employerAddress);
    EXPECT_EQ(r->txtEmployer[2]->text(), tel.left(30));
    // Typing stops at the box's limit; a name keeps every letter and the apostrophe.
    r->txtBarangay->clear();
    // Sixty keys are typed, but the barangay box keeps only the first 50.
    typeKeys(r->txtBarangay, QString(60, QLatin1Char('b')));
    EXPECT_EQ(r->txtBarangay->text().size(), 50);
    r->txtLastname->clear();
    // Typed in lower case. The stored name keeps the capitals Ü and Ñ, the apostrophe and the
    // hyphen.
    typeKeys(r->txtLastname, QStringLiteral("o'müller-peña"));
    r->txtFirstname->clear();
    typeKeys(r->txtFirstname, QStringLiteral("josé ma."));
    typeKeys(r->txtBloodType, QStringLiteral("o+"));
    r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
    ScriptedMessages script;
    script.expect(QStringLiteral("O'MÜLLER-PEÑA, JOSÉ MA. REYES was registered as Hosp. # (100003) and Case # (%1B).").arg(opd));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    const Recordset m = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbMaster WHERE HospNum = '100003'"));
    EXPECT_EQ(m.text(QStringLiteral("LastName")), QStringLiteral("O'MÜLLER-PEÑA"));
    EXPECT_EQ(m.text(QStringLiteral("FirstName")), QStringLiteral("JOSÉ MA."));
    EXPECT_EQ(m.text(QStringLiteral("HouseStreet")), street);
    EXPECT_EQ(m.text(QStringLiteral("TelNum")), tel.left(30));
    EXPECT_EQ(m.text(QStringLiteral("Employer")), employer);
    EXPECT_EQ(m.text(QStringLiteral("EmployerAddress")), employerAddress);
    EXPECT_EQ(m.text(QStringLiteral("EmployerTelNum")), tel.left(30));
    EXPECT_EQ(visitColumn(QString::number(opd) + QLatin1Char('B'), QStringLiteral("BloodType")), QStringLiteral("O+"));
}

// Pasted text obeys the rules typed text does, whichever road it comes by
// (the keys, the box's menu, a drop, the middle button where the display
// has a selection): the box shows at once what is kept (capitals, the box's
// own characters) and that is what is stored.
TEST_F(SaveTest, PastedNamesAreKeptAsTypedOnesAre)
{
    // The visit number this save should draw, used in the expected message.
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    const PasteRoad roads[] = {PasteRoad::CtrlV, PasteRoad::ContextMenu, PasteRoad::Drop, PasteRoad::MiddleButton};
    // Clears the box before each paste, so the kept text is the paste's alone. CtrlV is the
    // default road.
    const auto paste = [](QLineEdit *box, const QString &text, PasteRoad road = PasteRoad::CtrlV) {
        box->clear();
        EXPECT_TRUE(pasteBy(road, box, text)) << pasteRoadName(road);
    };
    struct Case {
        QLineEdit *box;
        QString pasted;
        QString kept;
    };
    // Each case pairs what is entered with what the box keeps. "o'neil 42; drop" loses its digits
    // and semicolon but keeps both spaces around them, giving "O'NEIL  DROP".
    const Case cases[] = {
        {r->txtFirstname, QStringLiteral("o'neil 42; drop"), QStringLiteral("O'NEIL  DROP")},
        {r->txtLastname, QStringLiteral("dela cruz-3;"), QStringLiteral("DELA CRUZ-")},
        {r->txtMiddleName, QStringLiteral("reyes\t7"), QStringLiteral("REYES")},
        {r->txtHousestreet, QStringLiteral("12 pier st."), QStringLiteral("12 PIER ST.")},  // the window's capitals
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        c.box->clear();
        // Typing is checked first, so every paste road is compared against the typed result.
        typeKeys(c.box, c.pasted);
        EXPECT_EQ(c.box->text(), c.kept) << "typed";
        for (const PasteRoad road : roads) {
            // Roads the running platform cannot take, such as the middle button without a
            // selection, are skipped.
            if (!canPasteBy(road))
                continue;
            paste(c.box, c.pasted, road);
            EXPECT_EQ(c.box->text(), c.kept) << "pasted by " << pasteRoadName(road);
        }
    }
    // Pasted into the middle of a name, only the pasted part is filtered.
    for (const PasteRoad road : {PasteRoad::CtrlV, PasteRoad::ContextMenu}) {
        r->txtLastname->setText(QStringLiteral("DELA CRUZ"));
        // The cursor sits after "DELA". The paste of " 9x" keeps " X", giving "DELA" + " X" + "
        // CRUZ" = "DELA X CRUZ", with the cursor at 4 + 2 = 6.
        r->txtLastname->setCursorPosition(4);
        EXPECT_TRUE(pasteBy(road, r->txtLastname, QStringLiteral(" 9x")));
        EXPECT_EQ(r->txtLastname->text(), QStringLiteral("DELA X CRUZ")) << pasteRoadName(road);
        EXPECT_EQ(r->txtLastname->cursorPosition(), 6) << pasteRoadName(road);
    }
    // The last name the save stores comes from a paste, not from typing.
    paste(r->txtLastname, QStringLiteral("dela cruz-3;"));
    r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
    ScriptedMessages script;
    // The middle name comes from the patient's file. The first name's double space reaches the
    // message unchanged.
    script.expect(QStringLiteral("DELA CRUZ-, O'NEIL  DROP REYES was registered as Hosp. # (100003) and Case # (%1B).").arg(opd));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    const Recordset m = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbMaster WHERE HospNum = '100003'"));
    EXPECT_EQ(m.text(QStringLiteral("LastName")), QStringLiteral("DELA CRUZ-"));
    EXPECT_EQ(m.text(QStringLiteral("FirstName")), QStringLiteral("O'NEIL  DROP"));
    EXPECT_EQ(m.text(QStringLiteral("MiddleName")), QStringLiteral("REYES"));
    EXPECT_EQ(m.text(QStringLiteral("HouseStreet")), QStringLiteral("12 PIER ST."));
}

// A vital sign is a short reading: typed or pasted, a box takes fifteen
// characters of it (a weight, "37.2 C", "120/80 mmHg"), and the visit stores
// what the box shows, not a page of text.
TEST_F(SaveTest, TheVitalSignsTakeAShortReadingTypedOrPasted)
{
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    // "120/80 MMHG " is 12 characters, so 900 copies make 10,800.
    const QString page = QStringLiteral("120/80 MMHG ").repeated(900);  // over 10,000 characters
    // The first 15 characters, "120/80 MMHG 120". Both typing and pasting must stop here.
    const QString kept = page.left(15);
    for (QLineEdit *box : {r->txtWeight, r->txtTemperature, r->txtBP}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->clear();
        // Forty keys are typed, and only the first 15 may remain.
        typeKeys(box, page.left(40));
        EXPECT_EQ(box->text(), kept) << "typed";
        box->clear();
        EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, box, page));
        EXPECT_EQ(box->text(), kept) << "pasted";
    }
    r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
    ScriptedMessages script;
    script.expect(QStringLiteral("SANTOS, MARIA REYES was registered as Hosp. # (100003) and Case # (%1B).").arg(opd));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    const Recordset v = db().query(QStringLiteral("SELECT Weight, Temperature, BloodPressure FROM Patient_Data.tbOutPatient "
                                                  "WHERE IDNum = ?"),
                                   {QString::number(opd) + QLatin1Char('B')});
    ASSERT_EQ(v.recordCount(), 1);
    // Each of the three columns must hold exactly the 15 characters the box showed.
    for (const char *column : {"Weight", "Temperature", "BloodPressure"})
        EXPECT_EQ(v.text(QLatin1String(column)), kept) << column;
}

TEST_F(SaveTest, ARefusedSaveLeavesTheWindowOpenAndTheDatabaseUnchanged)
{
    // Returns one row whose number columns are null, standing for a draw that yields no number.
    const Procedures::Body nullNumber = [](Database &, const QVariantList &) {
        return Recordset({QStringLiteral("HospNum"), QStringLiteral("IdNum")}, {{QVariant(), QVariant()}});
    };
    const Procedures::Body refused = [](Database &, const QVariantList &) -> Recordset {
        throw DbError(QStringLiteral("refused"));
    };
    struct Case {
        const char *name;
        // Each case may swap one procedure for `body`. `drawn` lists the draws expected to run
        // before the refusal; only its length is compared.
        QString procedure;  // replaced by `body`; empty: none
        Procedures::Body body;
        bool newPatient;
        QString message;
        QStringList drawn;
    };
    // A broken link is said in its own words: nothing stored, save again.
    const QString lost = QStringLiteral("The connection to the database server broke (the server may have been restarted); "
                                        "it is opened again at the next search or save. Nothing of this step was stored: "
                                        "try again.");
    // A connection-lost failure raised inside the visit statement. The window must show the
    // failure's own text, not the generic registry message.
    const Procedures::Body linkLost = [lost](Database &, const QVariantList &) -> Recordset {
        throw DbError(lost, QString(), DbError::Kind::ConnectionLost);
    };
    const QString registry = QStringLiteral("An error has occured during the registry. Please click on REGISTER to try again.");
    // Ordered by where the save stops. A null hospital number stops before any other draw, and a
    // null visit number stops after one draw. The patient-on-file case clears the hospital-number
    // box and is refused before any draw.
    const QList<Case> cases = {
        {"no hospital number", kDrawHosp, nullNumber, true, "Unable to assign a new hospnum", {}},
        {"no visit number", kDrawOpd, nullNumber, true, "Unable to assign a new OPD Number", {kDrawHosp}},
        {"empty box of a patient in the file", {}, {}, false, "Cant register patient. ", {}},
        {"visit statement refused", kSaveVisit, refused, true, registry, {kDrawHosp, kDrawOpd}},
        {"link lost inside the save", kSaveVisit, linkLost, true, lost, {kDrawHosp, kDrawOpd}},
    };
    const auto count = [this](const char *table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.%1").arg(QLatin1String(table))).toInt();
    };
    const int masters = count("tbMaster"), visits = count("tbOutPatient");
    // The numbers are drawn inside the save's transaction: a save that
    // stored nothing hands none out.
    const auto counters = [this] { return db().scalar(QStringLiteral("SELECT SUM(Value) FROM Patient_Data.tbCounter")).toLongLong(); };
    const qint64 drawnBefore = counters();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        draws.clear();
        if (!c.procedure.isEmpty())
            replace(c.procedure, c.body);
        frmRegistration *r = nullptr;
        // New patients open empty. The file's patient is picked, and then his hospital number box
        // is cleared to force the refusal.
        if (c.newPatient) {
            r = openNewPatient();
        } else {
            ASSERT_TRUE(pick(QStringLiteral("100003")));
            r = show();
            r->txtHospNum->clear();
        }
        fillVisit(r);
        ScriptedMessages script;
        script.expect(c.message);
        // The print button is clicked here. The messages and checks expected are those of a save.
        r->cmdPrint->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(r->isVisible());
        // The entries survive the refusal in the form in which they were typed, not in capitals.
        EXPECT_EQ(r->txtLastname->text(), QStringLiteral("Bautista"));
        EXPECT_EQ(count("tbMaster"), masters);
        EXPECT_EQ(count("tbOutPatient"), visits);
        EXPECT_EQ(draws.size(), c.drawn.size());
        EXPECT_EQ(counters(), drawnBefore);
        // unload, followed by the deferred-delete flush, destroys the window before the next case
        // opens one.
        r->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Restores the noting wrapper for a draw, or the saved body for kSaveVisit, which has no
        // entry in m_noted.
        if (!c.procedure.isEmpty())
            replace(c.procedure, m_noted.value(c.procedure, m_saved.value(c.procedure)));
    }
}

TEST_F(SaveTest, ValidationRefusesInItsOrder)
{
    frmRegistration *r = openNewPatient();
    fillVisit(r);
    struct Step {
        std::function<void()> spoil;
        QString message;
    };
    // Each step spoils one more field; the first check that fails speaks.
    const QList<Step> steps = {
        {[&] { r->txtPackageCode->setText(QStringLiteral("ZZZ")); },
         "There is no package ZZZ. Choose the package from its list (Enter or \"...\")."},
        {[&] { r->txtPackageCode->clear(); }, "Please enter package to proceed."},
        {[&] { r->txtBirthDate->setMaskedText(QStringLiteral("13/45/1990")); }, "Invalid Birthdate"},
        {[&] { r->txtBirthDate->setMaskedText(MaskedDateEdit::emptyText()); }, "Please enter the patient's Birthdate"},
        {[&] {
             // An auto-exclusive radio button that is the checked one ignores setChecked(false),
             // so exclusivity is turned off on both before clearing them.
             r->optMale->setAutoExclusive(false);
             r->optFemale->setAutoExclusive(false);
             r->optMale->setChecked(false);
             r->optFemale->setChecked(false);
         },
         "You must specify the out-patient's sex."},
        {[&] { r->txtZipcode->setText(QStringLiteral("  ")); }, "Please enter patient's zip code!"},
        {[&] { r->txtFirstname->clear(); }, "Invalid Patient Name"},
        {[&] { r->txtAccount[0]->clear(); }, "Please enter Account Code"},
    };
    for (const Step &s : steps) {
        s.spoil();
        ScriptedMessages script;
        script.expect(s.message);
        EXPECT_FALSE(r->ValidateData());
    }
    // Validation alone never reaches the number draws.
    EXPECT_TRUE(draws.isEmpty());
}

TEST_F(SaveTest, RevokeAndRestoreOnTheAdmissionDay)
{
    // A visit admitted today at 08:15, so revoking it is allowed. The same-day rule is checked in
    // the last test of the file.
    addVisit(QStringLiteral("600009B"), QStringLiteral("100004"), today());
    const auto open = [this]() { return openEdit(QStringLiteral("100004"), QStringLiteral("600009B")); };
    frmRegistration *r = open();
    ScriptedMessages script;
    // Answering No leaves the status empty and the window open.
    script.expect(QStringLiteral("Are you sure you want this patient's admission to be revoked."), MsgResult::No);
    r->cmdRevoke->click();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(visitColumn(QStringLiteral("600009B"), QStringLiteral("OPDStatus")), QString());
    script.expect(QStringLiteral("Are you sure you want this patient's admission to be revoked."), MsgResult::Yes);
    r->cmdRevoke->click();
    EXPECT_FALSE(r->isVisible());
    // A revoked visit's status is R, and the window closes.
    EXPECT_EQ(visitColumn(QStringLiteral("600009B"), QStringLiteral("OPDStatus")), QStringLiteral("R"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    r = open();
    // A revoked visit opens showing its status label and the Restore button.
    EXPECT_TRUE(visibleIn(r, "lblAdmissionStatus"));
    ASSERT_TRUE(visibleIn(r, "cmdUnRevoke"));
    script.expect(QStringLiteral("Are you sure you want this patient's admission to be Restored."), MsgResult::Yes);
    r->cmdUnRevoke->click();
    EXPECT_FALSE(r->isVisible());
    // Restoring clears the status back to empty.
    EXPECT_EQ(visitColumn(QStringLiteral("600009B"), QStringLiteral("OPDStatus")), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A second window that still shows the visit revoked: the restore touches nothing and says so.
    r = open();
    // This window was opened while the visit was active, so it offers Revoke. The UPDATE then
    // revokes the visit behind its back.
    EXPECT_TRUE(visibleIn(r, "cmdRevoke"));
    db().exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET OPDStatus = 'R' WHERE IDNum = '600009B'"));
    script.expect(QStringLiteral("Are you sure you want this patient's admission to be revoked."), MsgResult::Yes);
    // The revoke finds the visit already revoked, reports an error and keeps the window open.
    script.expect(QStringLiteral("An error has occured while revoking this patient's admission. You may click on REVOKE "
                                 "to try again."));
    r->cmdRevoke->click();
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(script.done());
}

// On both engines.
class SaveBothEnginesTest : public SaveTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    // Each parameter picks the backend the fixture's database runs on.
    SaveBothEnginesTest() : SaveTest(GetParam()) {}
};

// Two workstations correct one visit: the later save is refused, naming what
// the other changed, and what the other saved stays.
TEST_P(SaveBothEnginesTest, AnEditOvertakenByAnotherWorkstationIsRefusedNamingWhatChanged)
{
    addVisit(QStringLiteral("600009B"), QStringLiteral("100004"), today());
    const auto open = [this]() { return openEdit(QStringLiteral("100004"), QStringLiteral("600009B")); };
    frmRegistration *r = open();
    // Built from the boxes as loaded. The success message later expects it in capitals.
    const QString name = r->txtLastname->text() + QStringLiteral(", ") + r->txtFirstname->text() + QLatin1Char(' ')
                         + r->txtMiddleName->text();
    {
        // A second connection changes the street and the remarks after the window has loaded them,
        // and is closed at the end of this block.
        const std::unique_ptr<Database> other = t.openAnother();
        other->exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET HouseStreet = '12 OAK ST.' WHERE HospNum = '100004'"));
        other->exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET Remarks = 'FASTING' WHERE IDNum = '600009B'"));
    }
    r->txtRemarks->setText(QStringLiteral("late"));
    ScriptedMessages script;
    // The refusal names both fields the other connection changed, in this order.
    script.expect(QStringLiteral("Another workstation changed this registration since it was opened: the house street, "
                                 "the remarks. Nothing was saved; close the window and open it again."));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(r->isVisible());
    // The refused entry stays in the box, so the clerk loses nothing, while the stored remarks
    // keep the other's value.
    EXPECT_EQ(r->txtRemarks->text(), QStringLiteral("late"));
    EXPECT_EQ(visitColumn(QStringLiteral("600009B"), QStringLiteral("Remarks")), QStringLiteral("FASTING"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HouseStreet FROM Patient_Data.tbMaster WHERE HospNum = '100004'")).toString(),
              QStringLiteral("12 OAK ST."));
    r->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened again, it shows the other's values and saves.
    r = open();
    EXPECT_EQ(r->txtHousestreet->text(), QStringLiteral("12 OAK ST."));
    r->txtRemarks->setText(QStringLiteral("late"));
    script.expect(name.toUpper() + QStringLiteral(" was updated: Hosp. # (100004) and Case # (600009B)."));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(visitColumn(QStringLiteral("600009B"), QStringLiteral("Remarks")), QStringLiteral("LATE"));
}

// Another workstation's correction of the same visit is under way (its
// save's transaction open, the remarks changed) when this one's correction
// is saved: this save waits for it, then finds what it changed and is
// refused; what the other saved stays.
TEST_P(SaveBothEnginesTest, ACorrectionWhileAnotherWorkstationsCorrectionIsUnderWayIsRefused)
{
    addVisit(QStringLiteral("600009B"), QStringLiteral("100004"), today());
    frmRegistration *r = openEdit(QStringLiteral("100004"), QStringLiteral("600009B"));
    // The remarks are typed in before the other workstation's transaction starts.
    type(r, QStringLiteral("txtRemarks"), QStringLiteral("late"));
    ScriptedMessages script;
    script.expect(QStringLiteral("Another workstation changed this registration since it was opened: the remarks. "
                                 "Nothing was saved; close the window and open it again."));
    {
        // The other workstation takes the visit-save lock, changes the remarks, and holds its
        // transaction open until this save waits on it.
        HeldSave other(t, [](Database &d) {
            frmRegistration::lockVisitSaves(d);
            d.exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET Remarks = 'FASTING' WHERE IDNum = '600009B'"));
        });
        // The click blocks until the other transaction commits, then finds the remarks changed and
        // refuses.
        r->cmdSave->click();
        // An empty result means the other save committed without error.
        EXPECT_EQ(other.finish(), std::string());
    }
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(visitColumn(QStringLiteral("600009B"), QStringLiteral("Remarks")), QStringLiteral("FASTING"));
}

// The counters set back by one (as a hand's UPDATE or an older copy of
// them leaves them): the next new patient is registered under numbers of his
// own, and the patient who holds the numbers drawn again keeps his record.
TEST_P(SaveBothEnginesTest, ANewPatientAfterTheCountersWereSetBackGetsNumbersOfHisOwn)
{
    // The numbers the first registration will draw. After the set-back, the next draws would hand
    // out these same numbers again.
    const qint64 hosp = counter(QStringLiteral("HospNum")).toLongLong() + 1;
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    frmRegistration *r = openNewPatient();
    fillVisit(r);
    ScriptedMessages script;
    script.expect(registered(QString::number(hosp), QString::number(opd)));
    r->cmdSave->click();
    ASSERT_TRUE(script.done());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const Recordset master = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbMaster WHERE HospNum = ?"),
                                        {QString::number(hosp)});
    const Recordset visit = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbOutPatient WHERE IDNum = ?"),
                                       {QString::number(opd) + QLatin1Char('B')});

    // Sets both counters back by one, so that their next draws equal the numbers the first patient
    // already holds.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = Value - 1 WHERE Name IN ('HospNum', 'OPDNum')"));
    r = openNewPatient();
    fillVisit(r);
    r->txtLastname->setText(QStringLiteral("Probe"));
    r->txtFirstname->setText(QStringLiteral("Clerkb"));
    r->txtBirthDate->setMaskedText(QStringLiteral("11/30/1979"));
    r->txtHousestreet->setText(QStringLiteral("9 dock rd."));
    r->txtAdmTime->setTime(QTime(15, 40));
    // The second patient gets the numbers one past the first's, not a copy of them.
    script.expect(QStringLiteral("PROBE, CLERKB CRUZ was registered as Hosp. # (%1) and Case # (%2B).").arg(hosp + 1).arg(opd + 1));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(r->isVisible());

    // The first patient's record and visit are as they were saved.
    const Recordset masterNow = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbMaster WHERE HospNum = ?"),
                                           {QString::number(hosp)});
    const Recordset visitNow = db().query(QStringLiteral("SELECT * FROM Patient_Data.tbOutPatient WHERE IDNum = ?"),
                                          {QString::number(opd) + QLatin1Char('B')});
    ASSERT_EQ(masterNow.recordCount(), 1);
    ASSERT_EQ(visitNow.recordCount(), 1);
    // Every column of the first patient's record and visit is compared with its value before the
    // set-back, so the second save overwrote nothing.
    for (const auto &[before, now] : {std::pair{&master, &masterNow}, std::pair{&visit, &visitNow}})
        for (int c = 0; c < before->fieldCount(); ++c)
            EXPECT_EQ(now->at(0, c), before->at(0, c)) << before->fieldName(c).toStdString();
    EXPECT_EQ(masterNow.text(QStringLiteral("LastName")), QStringLiteral("BAUTISTA"));
    const Recordset probe = db().query(QStringLiteral("SELECT M.LastName, M.HouseStreet, V.IDNum FROM Patient_Data.tbMaster M "
                                                      "JOIN Patient_Data.tbOutPatient V ON V.HospNum = M.HospNum "
                                                      "WHERE M.HospNum = ?"),
                                       {QString::number(hosp + 1)});
    ASSERT_EQ(probe.recordCount(), 1);
    EXPECT_EQ(probe.text(QStringLiteral("LastName")), QStringLiteral("PROBE"));
    EXPECT_EQ(probe.text(QStringLiteral("HouseStreet")), QStringLiteral("9 DOCK RD."));
    EXPECT_EQ(probe.text(QStringLiteral("IDNum")), QString::number(opd + 1) + QLatin1Char('B'));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The counters set to zero or below by hand register the next new patient
// above the highest numbers stored; a counter whose next number has more
// digits than its column holds refuses the save in its own words, with
// nothing stored and the counters as they were.
TEST_P(SaveBothEnginesTest, ACounterAtZeroOrBelowOrAtItsLargestGivesNumbersAboveZeroOrARefusalNamingIt)
{
    // The demo's highest patient and visit numbers (its hospital number
    // counter stands past them, at numbers nobody holds).
    const QString hosp = QString::number(
        db().scalar(QStringLiteral("SELECT MAX(CAST(HospNum AS BIGINT)) FROM Patient_Data.tbMaster")).toLongLong() + 1);
    // One past the highest visit number stored, read with the trailing B cut off.
    const QString opd = QString::number(
        db().scalar(QStringLiteral("SELECT MAX(CAST(SUBSTR(IDNum, 1, LENGTH(IDNum) - 1) AS BIGINT)) FROM Patient_Data.tbOutPatient"))
            .toLongLong()
        + 1);
    // Builds the refusal text. Its five parts are the failure, the counter's name, the number that
    // would come next, the column and its largest number.
    const auto refusal = [](const char *failure, const char *counter, const char *next, const char *column, const char *largest) {
        return QStringLiteral("%1: No new number can be drawn from the counter \"%2\": its next number would be %3, and its "
                              "numbers are stored in %4, which holds numbers up to %5. The database's owner sets the "
                              "counter back (Patient_Data.tbCounter, the row \"%2\"); a draw passes over the numbers "
                              "already stored. Nothing was stored.")
            .arg(QLatin1String(failure), QLatin1String(counter), QLatin1String(next), QLatin1String(column),
                 QLatin1String(largest));
    };
    struct Case {
        const char *how;
        const char *hospCounter, *opdCounter;
        QString told;  // empty: registered under the numbers after the highest stored
    };
    // With both counters at -5 the save registers at the numbers above those stored. At a column's
    // largest, the next number has one digit too many; at the 64-bit maximum, the next value
    // cannot be formed at all and is described as past it.
    const Case cases[] = {
        {"both at -5", "-5", "-5", {}},
        {"the hospital number's at its column's largest", "999999999999999", "0",
         refusal("Unable to assign a new hospnum", "HospNum", "1000000000000000", "Patient_Data.tbMaster.HospNum",
                 "999999999999999")},
        {"the hospital number's at the 64-bit largest", "9223372036854775807", "0",
         refusal("Unable to assign a new hospnum", "HospNum", "past 9223372036854775807", "Patient_Data.tbMaster.HospNum",
                 "999999999999999")},
        {"the visit number's at its column's largest (with its B)", "-1", "99999999999999",
         refusal("Unable to assign a new OPD Number", "OPDNum", "100000000000000", "Patient_Data.tbOutPatient.IDNum",
                 "99999999999999")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Both counters are reset at the start of each case, so no case depends on where the
        // previous one left them.
        for (const auto &[name, value] : {std::pair{"HospNum", c.hospCounter}, std::pair{"OPDNum", c.opdCounter}})
            db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = ? WHERE Name = ?"),
                      {QString::fromLatin1(value).toLongLong(), QString::fromLatin1(name)});
        const int patients = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster")).toInt();
        const int visits = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient")).toInt();
        frmRegistration *r = openNewPatient();
        fillVisit(r);
        ScriptedMessages script;
        // An empty `told` means the save should succeed at the numbers after the highest stored,
        // computed once before the loop. Only the first case succeeds.
        script.expect(c.told.isEmpty() ? registered(hosp, opd) : c.told);
        r->cmdSave->click();
        EXPECT_TRUE(script.done());
        if (c.told.isEmpty()) {
            EXPECT_FALSE(r->isVisible());
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE HospNum = ?"), {hosp}).toString(),
                      QStringLiteral("BAUTISTA"));
            EXPECT_EQ(visitColumn(opd + QLatin1Char('B'), QStringLiteral("HospNum")), hosp);
            // The counters end at the numbers just used, for example the highest stored hospital
            // number plus one.
            EXPECT_EQ(counter(QStringLiteral("HospNum")), hosp);
            EXPECT_EQ(counter(QStringLiteral("OPDNum")), opd);
        } else {
            EXPECT_TRUE(r->isVisible());
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster")).toInt(), patients);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient")).toInt(), visits);
            // After a refusal the counters read back exactly as they were set, and the text
            // matches the case's own string.
            EXPECT_EQ(counter(QStringLiteral("HospNum")), QLatin1String(c.hospCounter));
            EXPECT_EQ(counter(QStringLiteral("OPDNum")), QLatin1String(c.opdCounter));
            r->unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two workstations register the same patient at once: both pick him before
// either saves. The first save stands; the second is told as the pick tells
// it, stores nothing, and on Yes shows the first's visit for editing. Both
// sides are the registration window, each on its own connection.
TEST_P(SaveBothEnginesTest, TheSamePatientRegisteredAtOnceFromTwoWorkstationsGetsOneVisit)
{
    const QString hosp = QStringLiteral("100004");
    // The second workstation's connection, logged in as the same clerk so its saves carry the same
    // user.
    const std::unique_ptr<Database> other = t.openAnother();
    other->setSessionUser(QStringLiteral("CLK"));
    // use() selects the connection the code runs on next. It is called before each step taken at a
    // given desk.
    struct Workstation {
        Database *conn;
        void use() const { setCurrentDatabase(conn); }
    } first{&db()}, second{other.get()};

    first.use();
    frmRegistration *a = reg();
    ASSERT_TRUE(pick(hosp));
    second.use();
    // Window b is set up by hand for the second connection, as a pick would set it for a new visit
    // of this patient.
    auto *b = new frmRegistration;
    b->FormType = QStringLiteral("New");
    b->HospNum = hosp;
    b->AdmissionNumber = kToBeGenerated;
    ASSERT_TRUE(b->SearchPatient());
    b->show();

    first.use();
    show();
    fillVisit(a);
    a->txtRemarks->setText(QStringLiteral("first desk"));
    second.use();
    fillVisit(b);
    b->txtRemarks->setText(QStringLiteral("second desk"));

    ScriptedMessages script;
    first.use();
    // Read on the first connection just before its save, so this is the visit number that save
    // will draw.
    const QString opd = QString::number(counter(QStringLiteral("OPDNum")).toLongLong() + 1);
    script.expect(QStringLiteral("BAUTISTA, LARA CRUZ was registered as Hosp. # (%1) and Case # (%2B).").arg(hosp, opd));
    a->cmdSave->click();
    ASSERT_TRUE(script.done());

    second.use();
    // The second save does not store a visit. It asks the same question a pick would, naming the
    // first desk's visit.
    script.expect(QStringLiteral("Patient BAUTISTA, LARA CRUZ  has current OPD Registration record with OPD # %1B.\r\n"
                                 "Do you want to Edit his/her record?")
                      .arg(opd),
                  QStringLiteral("Verification"), MsgResult::Yes);
    b->cmdSave->click();
    EXPECT_TRUE(script.done());
    // The second window now shows the first's visit, to be corrected.
    EXPECT_TRUE(b->isVisible());
    // After Yes, window b shows the first desk's visit and remarks, and its Save button reads
    // Update.
    EXPECT_EQ(b->txtOPDNum->text(), opd + QLatin1Char('B'));
    EXPECT_EQ(b->txtRemarks->text(), QStringLiteral("FIRST DESK"));
    EXPECT_EQ(b->cmdSave->text(), QStringLiteral("&Update"));
    b->unload();

    first.use();
    // Exactly one visit exists for the patient since midnight today, carrying the first desk's
    // remarks.
    const Recordset visits = db().query(
        QStringLiteral("SELECT IDNum, Remarks FROM Patient_Data.tbOutPatient WHERE HospNum = ? AND AdmDate >= ?"),
        {hosp, QDateTime(QDate::currentDate(), QTime(0, 0))});
    ASSERT_EQ(visits.recordCount(), 1);
    EXPECT_EQ(visits.text(QStringLiteral("IDNum")), opd + QLatin1Char('B'));
    EXPECT_EQ(visits.text(QStringLiteral("Remarks")), QStringLiteral("FIRST DESK"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Another workstation moves the patient's visit of yesterday to today (a
// correction) while this one registers him: that save holds the visits'
// lock, the visit moved but not committed, when this one begins. This save
// waits for it before it looks for a visit of the day, finds the moved one
// and asks; nothing of it is stored. Two new visits would also queue on the
// visit number's counter; a correction draws no number, so here the lock
// alone keeps this save from reading the day before the other commits.
TEST_P(SaveBothEnginesTest, ARegistrationWaitsForAnotherWorkstationsSaveBeforeItLooksForTheVisitOfTheDay)
{
    const QString hosp = QStringLiteral("100004");
    // A visit for this patient yesterday at 09:15, to be moved to today by the other connection.
    addVisit(QStringLiteral("600011B"), hosp, today(9).addDays(-1));
    ASSERT_TRUE(pick(hosp));
    frmRegistration *r = show();
    fillVisit(r);

    // The correction holds the visit-save lock, with the visit moved to today but not yet
    // committed.
    HeldSave correcting(t, [](Database &other) {
        frmRegistration::lockVisitSaves(other);
        other.exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET AdmDate = ? WHERE IDNum = '600011B'"), {today(9)});
    });

    ScriptedMessages script;
    script.expect(QStringLiteral("Patient DELA ROSA, PEDRO GARCIA  has current OPD Registration record with OPD # 600011B.\r\n"
                                 "Do you want to Edit his/her record?"),
                  QStringLiteral("Verification"), MsgResult::No);
    // The save waits for the lock and then sees the moved visit, so it asks. No keeps it from
    // storing anything.
    r->cmdSave->click();
    EXPECT_EQ(correcting.finish(), std::string());
    EXPECT_TRUE(script.done());
    // One visit of the day, the moved one; this save added none.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient WHERE HospNum = ? AND AdmDate >= ?"),
                          {hosp, QDateTime(QDate::currentDate(), QTime(0, 0))})
                  .toInt(),
              1);
}

// The second clerk answering No keeps his window as he left it, and a later
// save of it is told again; nothing of it is stored.
TEST_P(SaveBothEnginesTest, ASecondRegistrationRefusedWithNoKeepsTheWindowAndStoresNothing)
{
    const QString hosp = QStringLiteral("100004");
    ASSERT_TRUE(pick(hosp));
    frmRegistration *r = show();
    fillVisit(r);
    r->txtRemarks->setText(QStringLiteral("second desk"));
    // Added after the window was filled, as though another desk had saved in the meantime.
    addVisit(QStringLiteral("600011B"), hosp, today(9));  // saved meanwhile at another desk
    // The question text is built from the same procedure the window consults, so the patient's
    // name matches whatever that procedure returns.
    const QString question = QStringLiteral("Patient %1  has current OPD Registration record with OPD # 600011B.\r\n"
                                            "Do you want to Edit his/her record?")
                                 .arg(db().call(QStringLiteral("Patient_Data..sp_aopd_Check_if_admitted_today"),
                                                {hosp, QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))})
                                          .text(QStringLiteral("PatientsName")));
    const auto visits = [&] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient WHERE HospNum = ?"), {hosp}).toInt();
    };
    const int before = visits();
    ScriptedMessages script;
    // Two answers are scripted, one for Save and one for Print. Each button asks again and stores
    // nothing.
    script.expect(question, MsgResult::No).expect(question, MsgResult::No);
    r->cmdSave->click();
    r->cmdPrint->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->txtRemarks->text(), QStringLiteral("second desk"));
    // The window is still in new-visit mode, so its button still reads Register.
    EXPECT_EQ(r->cmdSave->text(), QStringLiteral("&Register"));
    EXPECT_EQ(visits(), before);
}

// A link that breaks while a number is drawn is said as wherever else in
// the save it breaks: once, in the link's own words, under "Notification",
// never as a counter that cannot draw ("Unable to assign ..."). Nothing is
// stored, no number is used, and the save made again is stored once.
TEST_P(SaveBothEnginesTest, ALinkBrokenWhileANumberIsDrawnIsSaidOnceInItsWords)
{
    const QString lost = QStringLiteral("The connection to the database server broke");
    const auto patients = [this] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE LastName = 'BAUTISTA'")).toInt();
    };
    // Each draw gets its own run: the link breaks at the hospital-number draw, and then at the
    // visit-number draw.
    for (const QString &draw : {kDrawHosp, kDrawOpd}) {
        SCOPED_TRACE(draw.toStdString());
        const int before = patients();
        const QString hospCounter = counter(QStringLiteral("HospNum")), opdCounter = counter(QStringLiteral("OPDNum"));
        bool broken = false;
        // Wraps the noting wrapper, so the draws the save makes are still listed in `draws`.
        const Procedures::Body body = m_noted[draw];
        // The body captures `broken` by reference, so it must be replaced at the end of each
        // iteration, before that local goes away.
        replace(draw, [&, body](Database &d, const QVariantList &a) -> Recordset {
            if (!broken) {
                broken = true;
                // The server ends the session; SQLite's link cannot break, so
                // its driver's refusal is played.
                if (d.config().backend != DbConfig::Backend::Postgres)
                    throw DbError(lost + QStringLiteral(" (the server may have been restarted); it is opened again at the next "
                                                        "search or save. Nothing of this step was stored: try again."),
                                  QString(), DbError::Kind::ConnectionLost);
                // PostgreSQL ends the window's own session from a second connection. The body then
                // runs on the dead session and fails there.
                t.openAnother()->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"),
                                        {d.scalar(QStringLiteral("SELECT pg_backend_pid()"))});
            }
            return body(d, a);
        });
        frmRegistration *r = openNewPatient();
        fillVisit(r);
        ScriptedMessages script;
        // Matches only the start of the message, since the text after it can vary.
        script.expectStart(lost);
        r->cmdSave->click();
        EXPECT_TRUE(script.done());
        // One box only: the lost link is not also reported as a counter that cannot draw.
        EXPECT_EQ(script.shown().size(), 1) << script.shown().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(script.titles().value(0), QStringLiteral("Notification"));
        EXPECT_TRUE(r->isVisible());
        EXPECT_EQ(r->txtLastname->text(), QStringLiteral("Bautista"));
        EXPECT_EQ(patients(), before);
        // The counters are unchanged, so the interrupted draw used up no number.
        EXPECT_EQ(counter(QStringLiteral("HospNum")), hospCounter);
        EXPECT_EQ(counter(QStringLiteral("OPDNum")), opdCounter);

        script.expectStart(QStringLiteral("BAUTISTA, LARA CRUZ was registered as Hosp. # ("));
        // `broken` is now true, so this save draws normally and stores the patient once.
        r->cmdSave->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(patients(), before + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Restores the noting wrapper, which removes the body that refers to this iteration's
        // `broken`.
        replace(draw, m_noted[draw]);
    }
}

// A package code the patient may not take is refused saying why, once,
// whether Enter looks it up or the save finds it: a package for the other
// sex, one no longer in use, a code no package has (no empty pick list
// opens for it). The focus stays in the box and nothing is stored.
TEST_P(SaveBothEnginesTest, APackageThePatientMayNotTakeIsRefusedSayingWhy)
{
    const QString choose = QStringLiteral(" Choose the package from its list (Enter or \"...\").");
    // Three kinds of refusal: a package for the other sex, an inactive package, and a code no
    // package has. The lower-case "pkg-old" shows the box uppercases before the lookup.
    const struct {
        const char *code;
        QString refusal;
    } cases[] = {
        {"PKG-PEM", QStringLiteral("Package PKG-PEM (PRE-EMPLOYMENT PACKAGE (MALE)) is for male examinees only; this examinee is female.")},
        {"pkg-old", QStringLiteral("Package PKG-OLD (DISCONTINUED PACKAGE) is no longer in use (inactive).")},
        {"ZZZ", QStringLiteral("There is no package ZZZ.")},
    };
    const auto visits = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient")).toInt(); };
    const int stored = visits();
    frmRegistration *r = openNewPatient();
    fillVisit(r);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // Only the refusal is scripted, so a pick list opening would bring an unexpected box and
        // fail the test.
        ScriptedMessages script;  // a pick list opening would fail here
        script.expect(c.refusal + choose, QStringLiteral("Notification"), MsgResult::OK);
        r->txtPackageCode->setFocus();
        r->txtPackageCode->clear();
        QTest::keyClicks(r->txtPackageCode, QString::fromLatin1(c.code));
        QTest::keyClick(r->txtPackageCode, Qt::Key_Return);
        // Posted events are delivered so anything Enter queued has run before the checks.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.shown().size(), 1) << script.shown().join(QStringLiteral(" | ")).toStdString();
        // Focus stays in the code box and the package name stays empty after each refusal.
        EXPECT_EQ(r->focusWidget(), r->txtPackageCode);
        EXPECT_EQ(r->txtPackageName->text(), QString());

        // Saving with the refused code gives the same single refusal and stores no visit.
        script.expect(c.refusal + choose, QStringLiteral("Notification"), MsgResult::OK);
        r->cmdSave->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(r->isVisible());
        EXPECT_EQ(visits(), stored);
    }
    // The female's own package passes the same roads.
    r->txtPackageCode->setFocus();
    r->txtPackageCode->clear();
    // Typed in lower case, this package is accepted as PKG-PEF and fills in its name.
    QTest::keyClicks(r->txtPackageCode, QStringLiteral("pkg-pef"));
    QTest::keyClick(r->txtPackageCode, Qt::Key_Return);
    EXPECT_EQ(r->txtPackageCode->text(), QStringLiteral("PKG-PEF"));
    EXPECT_EQ(r->txtPackageName->text(), QStringLiteral("PRE-EMPLOYMENT PACKAGE (FEMALE)"));

    // A refused code typed over it and looked up by "...": the name shown
    // before goes with it.
    r->txtPackageCode->setFocus();
    r->txtPackageCode->clear();
    // The male-only code is typed over the accepted one, then looked up with the "..." button.
    QTest::keyClicks(r->txtPackageCode, QString::fromLatin1(cases[0].code));
    ScriptedMessages script;
    script.expect(cases[0].refusal + choose, QStringLiteral("Notification"), MsgResult::OK);
    r->cmdSearchPackage->click();
    EXPECT_TRUE(script.done());
    // The name left from the accepted package is cleared along with the refused code.
    EXPECT_EQ(r->txtPackageName->text(), QString());
}

// A patient whose zip code has no row in the address list (the row taken
// away since, or a code kept from before the list): the province the
// master record keeps is what the window shows beside the code, and the
// registration saved from it keeps that province; a zip code changed to
// one of the list takes the list's province.
TEST_P(SaveBothEnginesTest, AProvinceKeptWithoutAnAddressRowIsShownAndNeverSavedAway)
{
    // Removes the address row for zip 4999, leaving only the province stored on the master record.
    db().exec(QStringLiteral("DELETE FROM BUILD_FILE.tbCoAddress WHERE ZipCode = '4999'"));
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET ZipCode = '4999', Province = 'NORTH VELMAR' "
                             "WHERE HospNum = '100003'"));
    const auto province = [this] {
        return db().scalar(QStringLiteral("SELECT Province FROM Patient_Data.tbMaster WHERE HospNum = '100003'")).toString();
    };
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    EXPECT_EQ(r->txtZipcode->text(), QStringLiteral("4999"));
    // With no address row, the window shows the master record's province beside the code.
    EXPECT_EQ(r->txtZipCodeName->text(), QStringLiteral("NORTH VELMAR"));
    r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
    ScriptedMessages script;
    script.expect(QStringLiteral("SANTOS, MARIA REYES was registered as Hosp. # (100003) and Case # (%1B).").arg(opd));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    // The registration stores the province the window showed.
    EXPECT_EQ(province(), QStringLiteral("NORTH VELMAR"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Corrected the same day, the zip code untouched: still kept.
    const QString visit = QString::number(opd) + QLatin1Char('B');
    script.expect(QStringLiteral("Patient SANTOS, MARIA REYES  has current OPD Registration record with OPD # %1.\r\n"
                                 "Do you want to Edit his/her record?").arg(visit),
                  MsgResult::Yes);
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    r = show();
    // Reopened for a same-day correction, the kept province is still shown.
    EXPECT_EQ(r->txtZipCodeName->text(), QStringLiteral("NORTH VELMAR"));
    r->txtRemarks->setText(QStringLiteral("corrected"));
    script.expect(QStringLiteral("SANTOS, MARIA REYES was updated: Hosp. # (100003) and Case # (%1).").arg(visit));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(province(), QStringLiteral("NORTH VELMAR"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A zip code of the list: its province.
    script.expect(QStringLiteral("Patient SANTOS, MARIA REYES  has current OPD Registration record with OPD # %1.\r\n"
                                 "Do you want to Edit his/her record?").arg(visit),
                  MsgResult::Yes);
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    r = show();
    // Zip 4100 has an address row, so the save takes that row's province.
    r->txtZipcode->setText(QStringLiteral("4100"));
    script.expect(QStringLiteral("SANTOS, MARIA REYES was updated: Hosp. # (100003) and Case # (%1).").arg(visit));
    r->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(province(), db().scalar(QStringLiteral("SELECT Province FROM BUILD_FILE.tbCoAddress WHERE ZipCode = '4100'")).toString());
}

// Runs every SaveBothEnginesTest case once per backend that testBackends() returns, naming each
// run with backendName.
INSTANTIATE_TEST_SUITE_P(Backends, SaveBothEnginesTest, testing::ValuesIn(testBackends()), backendName);

TEST_F(SaveTest, RevokeIsRefusedForABillOrAnotherDay)
{
    // The seed's visit with 480.00 still owed, moved to today.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET AdmDate = ? WHERE IDNum = '500031B'"), {today()});
    // A visit of yesterday for another patient, so that only the same-day rule refuses it.
    addVisit(QStringLiteral("600010B"), QStringLiteral("100004"), today().addDays(-1));
    struct Case {
        QString hospNum, idNum, message;
    };
    const QList<Case> cases = {
        {"100001", "500031B", "You are not allowed to revoke admissions with pending hospital bills."},
        {"100004", "600010B", "You can only revoke admissions made today."},
    };
    // Each case is refused with a Notification box, the window stays open, and the status stays
    // empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idNum.toStdString());
        frmRegistration *r = reg();
        r->FormType = QStringLiteral("EDIT");
        r->HospNum = c.hospNum;
        r->AdmissionNumber = c.idNum;
        ASSERT_TRUE(r->SearchPatient());
        show();
        ScriptedMessages script;
        script.expect(c.message, QStringLiteral("Notification"), MsgResult::OK);
        r->cmdRevoke->click();
        EXPECT_TRUE(r->isVisible());
        EXPECT_EQ(visitColumn(c.idNum, QStringLiteral("OPDStatus")), QString());
        r->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// OnOwnServer is listed first, so it is constructed before SaveTest.
class HeldCommitSaveTest : protected OnOwnServer, public SaveTest {
protected:
    HeldCommitSaveTest() : SaveTest(backend()) {}
    // Counts the master rows with the fill's last name, so each registration this test stores adds
    // one.
    int registrations()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE LastName = 'BAUTISTA'")).toInt();
    }
};

// A registration whose COMMIT the server wrote and whose link then broke is
// never said to be unstored: the server back within the wait, it goes on as
// registered; away longer, whether it was stored is not known, the window
// keeps the entries, and registered again once the server is back it goes
// on as the registration stored after all, with that save's numbers, and
// closes. The patient and the numbers are stored once.
TEST_F(HeldCommitSaveTest, ARegistrationWhoseCommitTheLinkLostIsSaidAsItWasAndStoredOnce)
{
    // The test needs a PostgreSQL server of its own to restart and halt; without one it is
    // skipped.
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    const int before = registrations();
    // A 30 s wait on the commit's outcome gives the restarted server time to come back within it.
    Database::setCommitOutcomeWaitMs(30000);
    const qint64 hosp = counter(QStringLiteral("HospNum")).toLongLong() + 1;
    const qint64 opd = counter(QStringLiteral("OPDNum")).toLongLong() + 1;
    frmRegistration *r = openNewPatient();
    fillVisit(r);
    {
        ScriptedMessages script;
        script.expect(registered(QString::number(hosp), QString::number(opd)), QStringLiteral("Notification"), MsgResult::OK);
        // The commit is held while the server is restarted. The save reconnects and reports the
        // registration as stored.
        OwnServer::holdCommits(db());
        std::thread restart = server.cutWhileHeld(QStringLiteral("restart"));
        r->cmdSave->click();
        restart.join();
        EXPECT_TRUE(script.done());
    }
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(registrations(), before + 1);

    // With a 500 ms wait the halted server does not return in time, so the outcome stays unknown.
    Database::setCommitOutcomeWaitMs(500);
    // The numbers the cut save draws, for example HospNum counter 100011 giving 100012. The final
    // save is expected to report these same numbers.
    const QString cutHosp = QString::number(counter(QStringLiteral("HospNum")).toLongLong() + 1);
    const QString cutOpd = QString::number(counter(QStringLiteral("OPDNum")).toLongLong() + 1);
    r = openNewPatient();
    fillVisit(r);
    r->txtFirstname->setText(QStringLiteral("Mira"));
    const QString unknown = QStringLiteral("The connection to the database server broke while a save was being committed");
    {
        ScriptedMessages script;
        script.expectStart(unknown);
        OwnServer::holdCommits(db());
        std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
        r->cmdSave->click();
        halt.join();
        EXPECT_TRUE(script.done());
        // One box, under Notification, reporting that the outcome is unknown.
        EXPECT_EQ(script.titles(), (QStringList{QStringLiteral("Notification")}));
    }
    // The window stays open with the clerk's entries, including the changed first name.
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->txtFirstname->text(), QStringLiteral("Mira"));
    server.control(QStringLiteral("resume"));
    {
        ScriptedMessages script;
        // The save made once the server is back reports the cut save's numbers, not new ones.
        script.expect(QStringLiteral("BAUTISTA, MIRA CRUZ was registered as Hosp. # (%1) and Case # (%2B).").arg(cutHosp, cutOpd),
                      QStringLiteral("Notification"), MsgResult::OK);
        r->cmdSave->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(registrations(), before + 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE FirstName = 'MIRA'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE FirstName = 'MIRA'")).toString(), cutHosp);
    // The counter stands at the cut save's number, so the two clicks together drew one hospital
    // number and stored one MIRA.
    EXPECT_EQ(counter(QStringLiteral("HospNum")), cutHosp);
}

}  // namespace tst_save
