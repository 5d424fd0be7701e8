/*
 * Checks that an examinee's stored picture reaches a per-user bitmap file and the printed reports,
 * once for each database backend. The fixture points the picture folder at a temporary directory
 * and seeds Patient_Files.tbdbimage with a PNG, a BMP, bytes that are no image and an empty value.
 * The extraction test walks several examinees in turn on one fixed file path, so each step must
 * replace or remove what the step before left. Through the window, printing checks each report's
 * first-page image and the file's permissions while a viewer is open, and saving and closing check
 * that the file follows the shown examinee and then goes away.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "app/Globals.h"
#include "app/frmReportView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/report/Report.h"
#include "seafarer/Globals.h"
#include "seafarer/Module.h"
#include "seafarer/Picture.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_picture {

using namespace platform;

namespace {

// Renders a 40x50 image of one colour into the given format's bytes, which is what a picture row
// stores; its centre pixel (20, 25) is where the colour checks read.
QByteArray encoded(const QColor &color, const char *format)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Returns only the permission bits, because masking with 07777 drops the file-type bits; returns
// -1 when stat fails, so a missing path never equals 0600 or 0700.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

class PictureTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        report::setPictureFolder(folder.filePath("pictures"));  // made by the first picture
        auto add = [this](const char *hospNum, const QByteArray &bytes) {
            db().exec(QStringLiteral("INSERT INTO Patient_Files.tbdbimage (HospNum, Picture) VALUES (?, ?)"),
                      {QString::fromLatin1(hospNum), bytes});
        };
        // HospNum 100002 gets no row, so the seeded rows plus that gap cover a PNG, a BMP, bytes
        // no image reader accepts, an empty value and no row at all.
        add("100001", encoded(Qt::red, "PNG"));
        add("100003", encoded(Qt::blue, "BMP"));
        add("100004", QByteArray("not a picture"));
        add("100005", QByteArray());
    }
    // The empty folder restores the default location, which the PictureFolder tests expect after a
    // fixture has run.
    void TearDown() override { report::setPictureFolder(QString()); }

    Database &db() { return t.db(); }
    // Every examinee's picture goes to this same path, so a stale file from an earlier examinee
    // would pass a check meant for a later one.
    QString file() const { return seafarer::patientPictureFile(); }
    // The colour in the middle of the picture file; invalid when there is none.
    QColor fileColour() const
    {
        const QImage image(file());
        // For the 40x50 seeds the centre is (20, 25); an unreadable or missing file gives an
        // invalid QColor, which equals a step's "no picture" colour.
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    TestDatabase t{GetParam()};
    QTemporaryDir folder;
};

}  // namespace

// Successful steps alternate with failing ones, so each failure proves the earlier file was
// removed; the empty number gives nothing, and " 100003 " still finds the blue picture despite its
// spaces.
TEST_P(PictureTest, EachExamineeGetsHisOwnPictureOrNone)
{
    struct Step {
        const char *hospNum;
        QColor colour;  // invalid: no file afterwards
    };
    const QList<Step> steps = {
        {"100001", QColor(Qt::red)},  {"100003", QColor(Qt::blue)}, {"100002", QColor()},  // no picture stored
        {"100001", QColor(Qt::red)},  {"100004", QColor()},         // bytes that are no picture
        {"100003", QColor(Qt::blue)}, {"100005", QColor()},         // an empty picture
        {"100001", QColor(Qt::red)},  {"", QColor()},               {" 100003 ", QColor(Qt::blue)},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.hospNum);
        // The extraction reports success exactly when a picture was written, which is exactly when
        // the step expects a colour.
        EXPECT_EQ(seafarer::ExtractPatientPicture(db(), QString::fromLatin1(s.hospNum)), s.colour.isValid());
        EXPECT_EQ(QFile::exists(file()), s.colour.isValid());
        EXPECT_EQ(fileColour(), s.colour);
        if (s.colour.isValid()) {
            QFile f(file());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The red seed was stored as PNG, so a "BM" header here shows it was converted to a
            // bitmap, not copied.
            EXPECT_EQ(f.read(2), QByteArray("BM")) << "the reports read one bitmap format";
        }
    }
}

TEST(PictureFolder, IsTheUsersOwnFolderNotTheProgramFolder)
{
    // Clearing the override makes pictureFolder() fall back to its default, which the next lines
    // check.
    report::setPictureFolder(QString());
    const QString folder = report::pictureFolder();
    EXPECT_EQ(folder, QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath("pictures"));
    // cleanPath on both sides keeps a trailing slash or "." segment from hiding a folder that lies
    // inside the program's own directory.
    EXPECT_FALSE(QDir::cleanPath(folder).startsWith(QDir::cleanPath(QCoreApplication::applicationDirPath())));
    EXPECT_EQ(seafarer::patientPictureFile(), QDir(folder).filePath("Patient.bmp"));
}

TEST(PictureFolder, ATemplateNamesAPictureWithoutAFolder)
{
    const QString base = "[report]\npicture = %1\n[query]\nSELECT 1 AS A\n[columns]\nA | A\n";
    // A bare file name is accepted as it stands.
    EXPECT_EQ(report::parseTemplate(base.arg("Patient.bmp"), "t.rpt").picture, "Patient.bmp");
    // Each name escapes the picture folder or enters a subfolder: a parent step, a Unix absolute
    // path, a drive-letter path and a subfolder; each must throw ReportError.
    for (const char *name : {"../secret.bmp", "/etc/x.bmp", "C:\\x.bmp", "sub/x.bmp"})
        EXPECT_THROW(report::parseTemplate(base.arg(name), "t.rpt"), report::ReportError) << name;
}

// Through the window: the picture each examinee's printout shows.
TEST_P(PictureTest, PrintAndSaveWriteThePictureOfTheExamineeShown)
{
    // The window test builds its own form registry and a logged-in user, and it resets both at the
    // end.
    Forms::instance().reset();
    seafarer::registerForms();
    bindFormSlots(true);
    suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    // 500001B maps to HospNum 100001, which has the red picture; 500002B maps to 100002, which has
    // no picture row.
    for (const char *id : {"500001B", "500002B"})
        db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname) VALUES (?, ?, ?)"),
                  {id == QLatin1String("500001B") ? QStringLiteral("100001") : QStringLiteral("100002"),
                   QString::fromLatin1(id), QStringLiteral("TEST")});

    // The picture on the first page of each of the three reports; while a
    // viewer is open the file, when there is one, is the user's alone.
    const mode_t previousMask = ::umask(022);
    // With umask 022, new files would default to 0644 and folders to 0755, so 0600 and 0700 can
    // only come from the code setting them.
    auto printed = [this]() {
        QList<QColor> colours;
        QStringList texts;
        ScriptedMessages script;
        // Print Only opens three report viewers in turn, one modal for each report, so three
        // handlers are queued.
        for (int i = 0; i < 3; ++i)
            script.onModal(QStringLiteral("frmReportView"), [&](QDialog *d) {
                if (QFile::exists(file())) {
                    EXPECT_EQ(modeOf(file()), 0600);
                    EXPECT_EQ(modeOf(report::pictureFolder()), 0700);
                }
                // Only the first page's first image is checked; a page without images gives an
                // invalid colour, the "no picture" case.
                const report::Page &page = qobject_cast<frmReportView *>(d)->report()->document().pages.at(0);
                colours << (page.images.isEmpty() ? QColor()
                                                  : page.images.at(0).image.pixelColor(20, 25));
                texts << qobject_cast<frmReportView *>(d)->report()->document().toText();
                // Closing each viewer ends its modal loop, which lets the click go on to the next
                // report.
                d->close();
            });
        controls::click(gPhysicalExamForm(), QStringLiteral("cmdPrintOnly"));
        // The lists are complete here, because the click returns only after all three modals ran.
        return std::make_pair(colours, texts);
    };

    Globals_LoadPhysicalExam(QStringLiteral("500001B"));
    auto [colours, texts] = printed();
    // All three reports show examinee A's red picture.
    EXPECT_EQ(colours, (QList<QColor>{Qt::red, Qt::red, Qt::red}));
    EXPECT_FALSE(QFile::exists(file())) << "removed once the viewers closed";

    Globals_LoadPhysicalExam(QStringLiteral("500002B"));
    std::tie(colours, texts) = printed();
    // B has no stored picture, so A's earlier file must not show up in B's reports.
    EXPECT_EQ(colours, (QList<QColor>{QColor(), QColor(), QColor()})) << "no picture of the examinee before";
    for (const QString &text : texts)
        EXPECT_TRUE(text.contains("No picture"));
    EXPECT_FALSE(QFile::exists(file()));

    // The save writes the picture of the examinee it saved.
    Globals_LoadPhysicalExam(QStringLiteral("500001B"));
    {
        ScriptedMessages script;
        // The title is compared exactly as the save shows it.
        script.expect(QStringLiteral("Data successfully saved."), QStringLiteral("Messsage"), MsgResult::OK);
        controls::click(gPhysicalExamForm(), QStringLiteral("cmdSave"));
    }
    EXPECT_EQ(fileColour(), QColor(Qt::red));
    EXPECT_EQ(modeOf(file()), 0600);
    // Closing the window takes the picture of the save with it.
    controls::click(gPhysicalExamForm(), QStringLiteral("cmdCancel"));
    // Cancel closes the window and removes the file the save wrote.
    EXPECT_FALSE(QFile::exists(file()));
    ::umask(previousMask);
    // The form registry and user reset here keep later tests from seeing this test's window or
    // login.
    Forms::instance().reset();
    suite::currentUser().clear();
}

// Runs every PictureTest once for each backend testBackends() lists, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, PictureTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_picture
