/*
 * Tests of the report module. They cover parsing templates and naming their faults, formatting
 * values and relocating table names, laying rows out into pages with groups, totals, wrapping and
 * page headers, PDF export, finding template files, running queries with bound parameters, and
 * one-row record forms. kGrouped is a grouped template with a money total; context() supplies the
 * company lines, two parameter values and a fixed print time. rows() and the other builders make
 * in-memory Recordsets. Layout tests check either the document's text, with tabs between columns
 * and a form feed closing each page, or the positioned TextItems of its pages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

#include "platform/db/Recordset.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"
#include "support/TestDatabase.h"

namespace tst_reportengine {

using namespace platform;
using namespace platform::report;
using testing::HasSubstr;
using testing::Not;

namespace {

// A template of one group with a money total, used by the layout tests.
const char *const kGrouped = R"(
# charges per day
[report]
title = SAMPLE
subtitle = {Kind|O=OUT-PATIENTS|I=IN-PATIENTS}
subtitle = From {BeginDate}

[parameters]
BeginDate = date
Kind = text

[tables]
charges = Vestrel.tbVestrelCharges

[query]
bind = BeginDate, BeginDate+1, Kind
SELECT Day, Name, Amount FROM {charges} WHERE TransDate >= ? AND TransDate < ? AND Kind = ?

[columns]
Name   | Patient | 30
Amount | Amount  | 10 | | money

[group]
field = Day
header = Day {value}
footer = Total for {value}: {count} line(s)
totals = Amount:sum

[summary]
label = GRAND TOTAL: {count} line(s)
totals = Amount:sum
)";

RenderContext context()
{
    RenderContext c;
    c.company = QStringLiteral("OSTREVA GENERAL HOSPITAL");
    c.address = QStringLiteral("1200 Harbour Road, Port Velmar");
    c.parameters.insert(QStringLiteral("begindate"), QStringLiteral("12/01/2026"));
    c.parameters.insert(QStringLiteral("kind"), QStringLiteral("I"));
    // A fixed print time makes the "Printed ... Page x of y" footer predictable.
    c.printed = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    return c;
}

// `days` groups of `perDay` rows, amount 10.50 each.
Recordset rows(int days, int perDay)
{
    // Each row's amount is 10.5, so a day of 40 rows totals 420.00 and three such days 1,260.00.
    QVector<QVector<QVariant>> data;
    for (int d = 0; d < days; ++d)
        for (int i = 0; i < perDay; ++i)
            data.append({QStringLiteral("D%1").arg(d + 1), QStringLiteral("PATIENT %1-%2").arg(d + 1).arg(i + 1), 10.5});
    return Recordset({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("Amount")}, data);
}

QStringList pagesOf(const QString &text)
{
    QStringList pages = text.split(QLatin1Char('\f'));
    // Splitting on the form feed leaves an empty piece after the last one; dropping it makes the
    // list's size equal the page count. Empty text gives an empty list.
    pages.removeLast();  // every page ends with a form feed
    return pages;
}

}  // namespace

// A case whose expected message is empty must parse. The two branches cross-check: an accepted
// template with a non-empty expected message fails, and a thrown error for a case with an empty
// message fails too.
TEST(ReportTemplate, FaultsNameTheFileAndTheLine)
{
    struct Case { const char *name; QString text; const char *message; };
    const QString base = QString::fromLatin1(kGrouped);
    // The quoted-? case still has three real placeholders for three binds, so it must be accepted.
    // The short-binds case keeps the three placeholders (>=, < and =) but binds only two.
    const Case cases[] = {
        {"unknown section", base + QStringLiteral("\n[footer]\n"), "unknown section [footer]"},
        {"no query", QStringLiteral("[columns]\nName | Patient\n"), "the [query] section is missing or empty"},
        {"binds short of placeholders", QString(base).replace(QStringLiteral("bind = BeginDate, BeginDate+1, Kind"), QStringLiteral("bind = BeginDate, Kind")),
         "the query has 3 placeholder(s) and 2 bind(s)"},
        {"a quoted ? is no placeholder", QString(base).replace(QStringLiteral("Kind = ?"), QStringLiteral("Kind = '?' AND Kind = ?")), ""},
        {"unknown table", QString(base).replace(QStringLiteral("{charges}"), QStringLiteral("{requests}")),
         "the query names {requests}, which is not a table of [tables]"},
        {"unknown bind", QString(base).replace(QStringLiteral("bind = BeginDate,"), QStringLiteral("bind = EndDate,")),
         "the query binds EndDate, which is not a parameter"},
        {"days added to text", QString(base).replace(QStringLiteral("BeginDate+1, Kind"), QStringLiteral("BeginDate+1, Kind+1")),
         "days can be added to a date parameter only (Kind)"},
        {"unknown token", QString(base).replace(QStringLiteral("From {BeginDate}"), QStringLiteral("From {Start}")),
         "a subtitle names {Start}, which is neither a parameter nor a known field"},
        {"total not a column", QString(base).replace(QStringLiteral("totals = Amount:sum\n\n[summary]"), QStringLiteral("totals = Fee:sum\n\n[summary]")),
         "a group totals Fee, which is not a column"},
        {"table not Database.table", QString(base).replace(QStringLiteral("Vestrel.tbVestrelCharges"), QStringLiteral("Vestrel.tb;DROP")),
         "(line 13): \"Vestrel.tb;DROP\" is not a table location (Database.table)"},
        {"bad parameter kind", QString(base).replace(QStringLiteral("Kind = text"), QStringLiteral("Kind = number")),
         "(line 10): a parameter is text or date, not \"number\""},
    };
    for (const Case &c : cases) {
        try {
            // Only the first fault found is checked; each case changes one thing in kGrouped.
            parseTemplate(c.text, QStringLiteral("Sample.rpt"));
            EXPECT_STREQ(c.message, "") << c.name << ": accepted";
        } catch (const ReportError &e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("The report template \"Sample.rpt\" is not valid")) << c.name;
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.message)) << c.name;
            EXPECT_STRNE(c.message, "") << c.name << ": " << e.what();
        }
    }
}

// Times print on a 12-hour clock with AM or PM, so 14:05 gives 02:05 PM. Trailing blanks are
// trimmed from text, a null money value prints as nothing, and a date that does not parse prints
// as it stands.
TEST(ReportTemplate, ValuesAreFormattedAsTheClinicReadsThem)
{
    struct Case { QVariant value; Format format; const char *text; };
    const Case cases[] = {
        {QStringLiteral("2026-12-01 08:30:00"), Format::Date, "12/01/2026"},
        {QStringLiteral("2026-12-01 14:05:00"), Format::Time, "02:05 PM"},
        {QDateTime(QDate(2026, 1, 9), QTime(8, 0)), Format::DateTime, "01/09/2026 08:00 AM"},
        {1420.5, Format::Money, "1,420.50"},
        {QStringLiteral("1500"), Format::Money, "1,500.00"},
        {1234567.0, Format::Integer, "1,234,567"},
        {QVariant(), Format::Money, ""},
        {QStringLiteral("DELA CRUZ   "), Format::Text, "DELA CRUZ"},
        {QStringLiteral("not a date"), Format::Date, "not a date"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.value, c.format).toStdString(), c.text) << c.value.toString().toStdString();
}

// Only the text before the first dot is replaced, so a three-part location keeps its middle part;
// a name with no dot gets the database put in front of it.
TEST(ReportRelocation, OnlyTheDatabasePartBeforeTheFirstDotChanges)
{
    struct Case { const char *location; const char *database; const char *relocated; };
    const Case cases[] = {
        {"Vestrel.tbVestrelRequest", "Patient_Data", "Patient_Data.tbVestrelRequest"},
        {"VESTREL.dbo.tbVestrelRequest", "REGISTER", "REGISTER.dbo.tbVestrelRequest"},
        {"VesTrel.tbVestrelCharges", "VesTrel", "VesTrel.tbVestrelCharges"},
        {"tbMaster", "Patient_Data", "Patient_Data.tbMaster"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relocateTable(QString::fromLatin1(c.location), QString::fromLatin1(c.database)).toStdString(), c.relocated);
}

// The first export writes a file of more than 8 KB. A second export under a 4 KB file-size limit
// must fail, report an error, leave that file byte for byte as it was, and leave no other file,
// hidden ones included, in the folder.
TEST(ReportLayout, AFailedPdfExportLeavesTheEarlierFileWholeAndNothingBesideIt)
{
    const ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    const ReportDocument doc = layoutReport(t, rows(3, 40), context());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(doc.exportPdf(path));
    auto contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray earlier = contents();
    ASSERT_GT(earlier.size(), 8192);

    // The disk fills after 4 KB: no file of this process may grow beyond it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limit is saved so that it can be put back.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    full.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    QString error;
    const bool exported = doc.exportPdf(path, &error);
    // The limit is restored before any check, so a failing ASSERT cannot return with this process
    // still unable to write files.
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_FALSE(exported);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.pdf")});
}

// Three days of 40 rows fill at least three pages. Every page repeats the company lines, title,
// subtitles and column headings, and ends with the print time and "Page i of n".
TEST(ReportLayout, GroupsTotalsAndHeaderOnEveryPage)
{
    const ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    const ReportDocument doc = layoutReport(t, rows(3, 40), context());
    ASSERT_GE(doc.pageCount(), 3);
    const QStringList pages = pagesOf(doc.toText());
    ASSERT_EQ(pages.size(), doc.pageCount());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_THAT(pages[i].toStdString(), HasSubstr("OSTREVA GENERAL HOSPITAL\n1200 Harbour Road, Port Velmar\nSAMPLE\nIN-PATIENTS\nFrom 12/01/2026\nPatient\tAmount\n"))
            << "page " << i + 1;
        EXPECT_THAT(pages[i].toStdString(), HasSubstr(QStringLiteral("Printed 12/14/2026 09:30 AM\tPage %1 of %2").arg(i + 1).arg(pages.size()).toStdString()));
    }
    const QString text = doc.toText();
    for (const char *footer : {"Total for D1: 40 line(s)\t420.00", "Total for D2: 40 line(s)\t420.00", "Total for D3: 40 line(s)\t420.00"})
        EXPECT_THAT(text.toStdString(), HasSubstr(footer));
    EXPECT_THAT(pages.last().toStdString(), HasSubstr("GRAND TOTAL: 120 line(s)\t1,260.00"));
    // A group that fits a page is kept whole: the second starts the second page.
    EXPECT_THAT(pages[1].toStdString(), HasSubstr("Patient\tAmount\nDay D2\nPATIENT 2-1\t"));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("(continued)")));
    // Only a group taller than a page is cut, named again on the next page.
    const QStringList tall = pagesOf(layoutReport(t, rows(1, 90), context()).toText());
    ASSERT_GE(tall.size(), 2);
    EXPECT_THAT(tall[1].toStdString(), HasSubstr("(continued)\nPATIENT"));

    // The group tree points at the page where each group starts.
    ASSERT_EQ(doc.bookmarks.size(), 3);
    for (const Bookmark &b : doc.bookmarks)
        EXPECT_THAT(pages[b.page].toStdString(), HasSubstr((b.label + QStringLiteral("\n")).toStdString())) << b.label.toStdString();
    EXPECT_EQ(doc.bookmarks[0].page, 0);
    EXPECT_LT(doc.bookmarks[0].page, doc.bookmarks[2].page);
}

// Words of a cell's lines, joined again: what a reader can piece together.
QString wordsOf(const QString &text)
{
    return text.simplified();
}

// Two long names: one of about 500 characters that wraps within a page, and one of about 9000 that
// runs over a page. Each comes after 45 short rows of D1 and before one more D2 row.
TEST(ReportLayout, LongCellsWrapAndTheRowGrowsNothingCut)
{
    ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    // {number} is the group's ordinal, so the second group's header reads "2. Day D2".
    t.groups[0].header = QStringLiteral("{number}. Day {value}");
    QString finding;
    // Builds "finding1 finding2 ..." until it reaches 500 characters, then drops the trailing
    // blank.
    for (int i = 1; finding.size() < 500; ++i)
        finding += QStringLiteral("finding%1 ").arg(i);
    finding = finding.trimmed();
    // A long name among short ones, then one so long that it runs over a page.
    QString veryLong;
    while (veryLong.size() < 9000)
        veryLong += finding + QLatin1Char(' ');
    veryLong = veryLong.trimmed();
    for (const QString &longName : {finding, veryLong}) {
        SCOPED_TRACE(longName.size());
        QVector<QVector<QVariant>> data;
        for (int i = 0; i < 45; ++i)
            data.append({QStringLiteral("D1"), QStringLiteral("SHORT %1").arg(i), 1.0});
        data.append({QStringLiteral("D2"), longName, 2.0});
        data.append({QStringLiteral("D2"), QStringLiteral("AFTER THE LONG ONE"), 3.0});
        const ReportDocument doc = layoutReport(
            t, Recordset({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("Amount")}, data), context());
        const QString text = doc.toText();
        // Every word is there, in order, and no line ends in an ellipsis.
        QString lines;
        const QStringList all = text.split(QLatin1Char('\n'));
        // The long cell's first line starts with "finding1 " and carries the row's amount after
        // the tab, so the figures stand beside the first line.
        const qsizetype first = all.indexOf(QRegularExpression(QStringLiteral("^finding1 .*\t2\.00$")));
        ASSERT_GE(first, 0) << text.left(3000).toStdString();
        // Gathers the text before the tab of every line that starts with "finding" up to the next
        // row. Page headers between the lines of a cell that crosses pages are skipped, so the
        // words must read back in order.
        for (qsizetype i = first; i < all.size() && !all[i].startsWith(QStringLiteral("AFTER")); ++i)
            if (all[i].startsWith(QStringLiteral("finding")))
                lines += all[i].section(QLatin1Char('\t'), 0, 0) + QLatin1Char(' ');
        EXPECT_EQ(wordsOf(lines), longName);
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("…")));
        EXPECT_THAT(text.toStdString(), HasSubstr("2. Day D2"));
        // Lines never print over each other: the row below a grown row starts
        // below its last line, and a carried-on row stays above the footer.
        for (const Page &p : doc.pages) {
            QList<double> tops;
            for (const TextItem &item : p.texts)
                if (item.style == Style::Body) {
                    tops << item.rect.top();
                    EXPECT_LT(item.rect.bottom(), doc.pageSize.height() - 360 - 150) << item.text.toStdString();
                }
            std::sort(tops.begin(), tops.end());
            for (int i = 1; i < tops.size(); ++i)
                EXPECT_TRUE(tops[i] - tops[i - 1] < 0.5 || tops[i] - tops[i - 1] >= 99) << tops[i];
        }
    }
}

// The largest amount a line holds, on rows enough to fill pages: each row
// and each total prints whole on its line (in a smaller type where the
// column is too narrow), and the totals are the exact sums in cents, not
// sums of floating-point numbers that drift by a cent or more.
TEST(ReportLayout, AFigureWiderThanItsColumnPrintsWholeAndTotalsAreExact)
{
    // Three characters are too narrow for 999,999,999,999.99, so the figure must be drawn in a
    // smaller type to fit. Alternate rows hold the amount as a double and as text.
    ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    t.columns[1].width = 3;  // an amount column narrower than the largest amount
    QVector<QVector<QVariant>> data;
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 40; ++i)  // as a REAL column and as a NUMERIC text holds it
            data.append({QStringLiteral("D%1").arg(d + 1), QStringLiteral("PATIENT %1").arg(i),
                         i % 2 ? QVariant(999999999999.99) : QVariant(QStringLiteral("999999999999.99"))});
    const ReportDocument doc =
        layoutReport(t, Recordset({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("Amount")}, data), context());
    const std::string text = doc.toText().toStdString();
    EXPECT_THAT(text, HasSubstr("PATIENT 0\t999,999,999,999.99\n"));
    // 40 × 99,999,999,999,999 cents is 3,999,999,999,999,960 cents, and 120 rows give
    // 11,999,999,999,999,880. Near 1.2e14 a double's spacing is 1/64, so adding the amounts as
    // doubles would lose cents.
    for (const char *footer : {"Total for D1: 40 line(s)\t39,999,999,999,999.60\n", "Total for D3: 40 line(s)\t39,999,999,999,999.60\n",
                               "GRAND TOTAL: 120 line(s)\t119,999,999,999,998.80"})
        EXPECT_THAT(text, HasSubstr(footer));
    EXPECT_THAT(text, Not(HasSubstr("…")));
    // Drawn, each figure keeps within its column.
    int smaller = 0;
    // Each figure's advance in its style's font, scaled by fit, must fit its rectangle. At least
    // one must be scaled below 1, which shows the narrow column took the smaller type.
    for (const Page &p : doc.pages)
        for (const TextItem &item : p.texts)
            if (item.text.contains(QStringLiteral("999,99"))) {
                const double drawn = QFontMetricsF(styleFont(item.style)).horizontalAdvance(item.text) * item.fit;
                EXPECT_LE(drawn, item.rect.width()) << item.text.toStdString();
                smaller += item.fit < 1.0;
            }
    EXPECT_GT(smaller, 0);
    // Rendering the last page must give an image.
    EXPECT_FALSE(doc.pageImage(doc.pageCount() - 1, 36).isNull());
}

// With no rows, the template's empty text is printed with its parameter filled in, followed by a
// zero grand total on a single page, with no bookmarks.
TEST(ReportLayout, NoRowsShowsTheEmptyTextAndZeroTotals)
{
    ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    t.emptyText = QStringLiteral("No transactions on {BeginDate}.");
    const ReportDocument doc = layoutReport(t, rows(0, 0), context());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_THAT(doc.toText().toStdString(), HasSubstr("No transactions on 12/01/2026.\nGRAND TOTAL: 0 line(s)\t0.00"));
    EXPECT_TRUE(doc.bookmarks.isEmpty());
}

// The template parses; the missing Amount field is found only when rows are laid out, and the
// error names it.
TEST(ReportLayout, AFieldTheQueryDoesNotReturnIsNamed)
{
    const ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    const Recordset missing({QStringLiteral("Day"), QStringLiteral("Name")}, {});
    try {
        layoutReport(t, missing, context());
        ADD_FAILURE() << "a missing field must be reported";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The report template \"Sample.rpt\" shows the field Amount, which its query does not return."));
    }
}

// The environment variable points the template search at a temporary folder holding Broken.rpt,
// which lacks [columns]. The Windows-style paths' folders are ignored and only the file name is
// sought, as the messages and the findTemplate check show.
TEST(ReportFiles, MissingOrInvalidTemplatesAreNamed)
{
    QTemporaryDir dir;
    qputenv("OSTREVANIC_REPORTS", dir.path().toUtf8());
    QFile bad(dir.filePath(QStringLiteral("Broken.rpt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[report]\ntitle = X\n[query]\nSELECT 1\n");
    bad.close();
    struct Case { const char *path; const char *message; };
    const Case cases[] = {
        {"C:\\Program Files\\Ostrevanic\\NoSuchReport.rpt", "The report template \"NoSuchReport.rpt\" was not found."},
        {"C:\\Ostrevanic\\Broken.rpt", "The report template \"Broken.rpt\" is not valid: the [columns] section is missing or empty"},
        {"\\", "The report template \"\\\" was not found."},
    };
    for (const Case &c : cases) {
        try {
            Report::open(QString::fromLatin1(c.path));
            ADD_FAILURE() << c.path << " opened";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
    // The folder of the variable comes before the built-in templates.
    EXPECT_EQ(findTemplate(QStringLiteral("X:\\any\\Broken.rpt")), dir.filePath(QStringLiteral("Broken.rpt")));
    // The variable is removed so that later tests search only the built-in templates.
    qunsetenv("OSTREVANIC_REPORTS");
}

class ReportRun : public testing::TestWithParam<DbConfig::Backend> {};

// Each case counts the admission date's printed text in the output, which equals the rows found.
// The name with an apostrophe and the text shaped like an OR clause are passed as values, so the
// first finds its row and the second matches no name. A date without leading zeros is read the
// same, and the day after the visit starts past the range.
TEST_P(ReportRun, ParametersAreBoundNeverPasted)
{
    TestDatabase tdb(GetParam());
    const QString text = QStringLiteral(R"(
[parameters]
Since = date
Name = text
[tables]
patients = Patient_Data.tbMaster
visits = Patient_Data.tbOutPatient
[query]
bind = Since, Since+1, Name
SELECT M.LastName, V.AdmDate FROM {visits} V JOIN {patients} M ON M.HospNum = V.HospNum
 WHERE V.AdmDate >= ? AND V.AdmDate < ? AND M.LastName = ?
[columns]
LastName | Last name | 20
AdmDate | Admitted | 10 | | date
)");
    struct Case { const char *since; const char *name; int rows; };
    const Case cases[] = {
        {"12/02/2026", "O'BRIEN", 1},     // the apostrophe is a value, not SQL
        {"12/2/2026", "O'BRIEN", 1},      // no leading zeros
        {"12/03/2026", "O'BRIEN", 0},     // the day after ends the range
        {"12/02/2026", "x' OR '1'='1", 0},
    };
    for (const Case &c : cases) {
        // A fresh report per case, so no value from an earlier case stays bound.
        auto report = Report::fromTemplate(parseTemplate(text, QStringLiteral("Binds.rpt")));
        // Values are given by position in [parameters]: 0 is Since and 1 is Name.
        report->addParameterValue(0, QString::fromLatin1(c.since));
        report->addParameterValue(1, QString::fromUtf8(c.name));
        // A print time on another day keeps the page footer from adding to the count of the
        // visit's date.
        report->setPrintedAt(QDateTime(QDate(2027, 1, 5), QTime(8, 0)));
        report->run(tdb.db());
        const QString out = report->document().toText();
        EXPECT_EQ(out.count(QStringLiteral("12/02/2026")), c.rows) << c.since << " " << c.name << "\n" << out.toStdString();
    }

    // A field without a value matches nothing; a date field refuses a non-date.
    auto report = Report::fromTemplate(parseTemplate(text, QStringLiteral("Binds.rpt")));
    // Name gets no value, so the query matches no row and the default empty text is printed.
    report->addParameterValue(0, QStringLiteral("12/02/2026"));
    report->run(tdb.db());
    EXPECT_THAT(report->document().toText().toStdString(), HasSubstr("No records found."));
    try {
        // 31 cannot be a month in mm/dd/yyyy, so the value is refused with the report's name and
        // the parameter's.
        report->addParameterValue(0, QStringLiteral("31/12/2026"));
        ADD_FAILURE() << "a date field took a text that is no date";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The report \"Binds.rpt\" needs a date (mm/dd/yyyy) for Since, not \"31/12/2026\"."));
    }

    // A table moved to a database that lacks it fails with the template's name.
    report->setTableLocation(0, QStringLiteral("BUILD_FILE.tbMaster"));
    try {
        report->run(tdb.db());
        ADD_FAILURE() << "the missing table went unnoticed";
    } catch (const ReportError &e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("The report \"Binds.rpt\" could not read its data:"));
    }
    // A location that is not Database.table is refused when it is set, before any query runs.
    EXPECT_THROW(report->setTableLocation(0, QStringLiteral("Patient_Data.tbMaster; DROP TABLE x")), ReportError);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportRun, testing::ValuesIn(testBackends()), backendName);

TEST(ReportExport, PdfHoldsThePagesAndFailsClearly)
{
    const ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    const ReportDocument doc = layoutReport(t, rows(2, 50), context());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.pdf"));
    QString error;
    ASSERT_TRUE(doc.exportPdf(path, &error)) << error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes %PDF-.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    pdf.close();

    // When pdftotext is installed, the exported text must show the company line once per page, the
    // grand total of 2 × 50 rows and the last page's number.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(text.count(QStringLiteral("OSTREVA GENERAL HOSPITAL")), doc.pageCount());
        EXPECT_THAT(text.toStdString(), HasSubstr("GRAND TOTAL: 100 line(s)"));
        EXPECT_THAT(text.toStdString(), HasSubstr(QStringLiteral("Page %1 of %1").arg(doc.pageCount()).toStdString()));
    }

    // A folder that does not exist makes the export return false with an error text.
    EXPECT_FALSE(doc.exportPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Header and lines fill fields from the group's first row. {amount} in lower case finds the Amount
// field and prints it as stored, 10.5, not in money format, while {Kind|I=...} maps a parameter
// through its choices.
TEST(ReportLayout, GroupHeadersAndLinesNameFieldsOfTheGroupsFirstRow)
{
    ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    t.groups[0].header = QStringLiteral("Day {value}, first {Name}");
    t.groups[0].lines = {QStringLiteral("Kind {Kind|I=IN-PATIENTS}"), QStringLiteral("Amount {amount}")};
    const QString text = layoutReport(t, rows(2, 2), context()).toText();
    EXPECT_THAT(text.toStdString(), HasSubstr("Day D1, first PATIENT 1-1\nKind IN-PATIENTS\nAmount 10.5\nPATIENT 1-1"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Day D2, first PATIENT 2-1\nKind IN-PATIENTS"));

    // A field the query lacks in a group line is an error raised at layout.
    t.groups[0].lines = {QStringLiteral("Ward {Ward}")};
    try {
        layoutReport(t, rows(1, 1), context());
        ADD_FAILURE() << "a field the query lacks was accepted";
    } catch (const ReportError &e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("names {Ward} in a group"));
    }
}

// A group's header, its lines and its footer wrap as a reader needs them:
// the parts of a line ("Hosp. No. 100001") stay whole side by side while
// they fit and start the next line when they do not, so a number is never
// cut at the page's edge however long the names before it; nothing is
// drawn past its box or over the rows below.
TEST(ReportLayout, GroupTextsWrapByTheirPartsAndNoNumberIsCut)
{
    // The group line has three parts separated by eight blanks. With the name "X, X X", where X
    // has thirty letters, the line breaks after "X, X", and the rest of the name starts the next
    // line followed by the numbers whole. A header longer than the page takes three GroupHeader
    // lines.
    ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    t.groups[0].header = QStringLiteral("Day {value}");
    t.groups[0].lines = {QStringLiteral("Examinee: {Name}        Hosp. No. {HospNum}        Adm. No. {Admission}")};
    const QString thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    const QString longName = QStringLiteral("%1, %1 %1").arg(thirty);
    const QString longDay = QStringLiteral("D1 ") + QStringLiteral("WARD OF THE LONG NAME ").repeated(8).trimmed();
    const QString numbers = QStringLiteral("        Hosp. No. 100001        Adm. No. 500040B\n");
    const struct {
        const char *name;
        QString day, patient;
        int headerLines;
        QString groupLine;  // as the text shows it
    } cases[] = {
        {"short: one line", QStringLiteral("D1"), QStringLiteral("CRUZ, JUAN"), 1,
         QStringLiteral("Examinee: CRUZ, JUAN") + numbers},
        {"thirty-letter names: wrapped, the numbers whole after them", QStringLiteral("D1"), longName, 1,
         QStringLiteral("Examinee: %1, %1\n%1").arg(thirty) + numbers},
        {"a header and a footer longer than the page", longDay, longName, 3,
         QStringLiteral("Examinee: %1, %1\n%1").arg(thirty) + numbers},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<QVector<QVariant>> data;
        for (int i = 0; i < 3; ++i)
            data.append({c.day, c.patient, QStringLiteral("100001"), QStringLiteral("500040B"), 10.5});
        const ReportDocument doc = layoutReport(
            t,
            Recordset({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("HospNum"), QStringLiteral("Admission"),
                       QStringLiteral("Amount")},
                      data),
            context());
        const std::string text = doc.toText().toStdString();
        EXPECT_THAT(text, HasSubstr(c.groupLine.toStdString()));
        EXPECT_THAT(text, HasSubstr("3 line(s)\t31.50\n"));
        EXPECT_THAT(text, Not(HasSubstr("…")));
        ASSERT_EQ(doc.pageCount(), 1);
        // Every text within its box and the page, no line over another,
        // the header's lines counted, the rows below the group's line.
        int headerLines = 0;
        // groupBottom is where the line holding "Hosp. No." ends; rowsTop is the highest body
        // row's amount. Rows may start no more than 30 units above that bottom.
        double groupBottom = 0, rowsTop = 1e9;
        QList<double> tops;
        for (const TextItem &item : doc.pages.first().texts) {
            EXPECT_LE(QFontMetricsF(styleFont(item.style)).horizontalAdvance(item.text) * item.fit, item.rect.width() + 0.5)
                << item.text.toStdString();
            EXPECT_LE(item.rect.right(), doc.pageSize.width() - 360 + 0.5) << item.text.toStdString();
            headerLines += item.style == Style::GroupHeader;
            if (item.text.contains(QLatin1String("Hosp. No.")))
                groupBottom = item.rect.bottom();
            if (item.style == Style::Body && item.text == QLatin1String("10.50"))
                rowsTop = std::min(rowsTop, item.rect.top());
            // Only distinct tops are kept; any two must be at least 99 units apart, so no line of
            // text is drawn over another.
            if (!tops.contains(item.rect.top()))
                tops << item.rect.top();
        }
        EXPECT_EQ(headerLines, c.headerLines);
        EXPECT_GE(rowsTop, groupBottom - 30);
        std::sort(tops.begin(), tops.end());
        for (int i = 1; i < tops.size(); ++i)
            EXPECT_GE(tops[i] - tops[i - 1], 99) << tops[i];
    }
}

// A totals row whose label wraps (a group's footer, the summary) prints
// its figures beside the label's last line, where the count ends, on the
// same line of the text; a label of one line has them beside it. The rows
// after it start below the figures.
TEST(ReportLayout, TheFiguresOfAWrappedTotalsRowStandBesideItsLastLine)
{
    // The summary label is long enough to wrap in every case, while a group footer wraps only with
    // the long day name.
    ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    const QString longDay = QStringLiteral("D1 ") + QStringLiteral("WARD OF THE LONG NAME ").repeated(8).trimmed();
    t.summaryLabel = QStringLiteral("GRAND TOTAL OF EVERY WARD ") + QStringLiteral("AND EVERY DAY ").repeated(12)
                     + QStringLiteral("{count} line(s)");
    const struct {
        const char *name;
        QString day;
        Style style;
        bool wraps;
    } cases[] = {
        {"a footer of one line", QStringLiteral("D1"), Style::GroupFooter, false},
        {"a wrapped footer", longDay, Style::GroupFooter, true},
        {"a wrapped summary", QStringLiteral("D1"), Style::Total, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<QVector<QVariant>> data;
        for (int i = 0; i < 3; ++i)
            data.append({c.day, QStringLiteral("PATIENT %1").arg(i), 10.5});
        data.append({QStringLiteral("D2"), QStringLiteral("NEXT DAY"), 1.0});
        const ReportDocument doc = layoutReport(
            t, Recordset({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("Amount")}, data), context());
        ASSERT_EQ(doc.pageCount(), 1);
        // Day D1's three rows of 10.5 total 31.50; the summary adds D2's 1.00, giving 32.50.
        const QString figure = c.style == Style::Total ? QStringLiteral("32.50") : QStringLiteral("31.50");
        QList<const TextItem *> label;
        const TextItem *figures = nullptr;
        // The row's items: the next day's footer ("Total for D2: 1 line(s)", 1.00) left out.
        for (const TextItem &item : doc.pages.first().texts) {
            // Items of other styles and D2's footer label and figure are skipped, leaving only the
            // row being checked.
            if (item.style != c.style || item.text.contains(QLatin1String("D2")) || item.text == QLatin1String("1.00"))
                continue;
            if (item.text == figure)
                figures = &item;
            else
                label << &item;
        }
        ASSERT_NE(figures, nullptr);
        ASSERT_FALSE(label.isEmpty());
        // first and last are the highest and lowest tops among the label's lines.
        double first = 1e9, last = -1;
        for (const TextItem *line : label) {
            first = std::min(first, line->rect.top());
            last = std::max(last, line->rect.top());
        }
        // The label wraps exactly when its lines have more than one top.
        EXPECT_EQ(last > first + 0.5, c.wraps);
        EXPECT_NEAR(figures->rect.top(), last, 0.5) << "the figures stand beside the label's last line";
        // The label's last line is the item whose top matches the lowest top.
        const QString lastLine = [&] {
            for (const TextItem *line : label)
                if (std::abs(line->rect.top() - last) <= 0.5)
                    return line->text;
            return QString();
        }();
        EXPECT_TRUE(lastLine.endsWith(QLatin1String("line(s)"))) << lastLine.toStdString();
        // In the text, the figure follows the label's last line after a tab, on the same line.
        EXPECT_THAT(doc.toText().toStdString(), HasSubstr((lastLine + QLatin1Char('\t') + figure + QLatin1Char('\n')).toStdString()));
        // Nothing after the row starts on its figures' line or above.
        for (const TextItem &item : doc.pages.first().texts)
            if (item.style == Style::Body && item.text == QLatin1String("NEXT DAY") && c.style == Style::GroupFooter)
                EXPECT_GT(item.rect.top(), figures->rect.top() + 99);
    }
}

// A money column's value that is no number ("NaN" written into the table
// from outside) is refused naming the line and the groups it stands in,
// not taken for a total too large to print.
TEST(ReportLayout, AnAmountThatIsNoNumberIsRefusedNamingItsLine)
{
    // A NaN text, a NaN double and a word are each refused. The message quotes the value's text
    // and names the row by its Name, with its Day group in brackets.
    const ReportTemplate t = parseTemplate(QString::fromLatin1(kGrouped), QStringLiteral("Sample.rpt"));
    for (const QVariant &amount : {QVariant(QStringLiteral("NaN")), QVariant(std::nan("")), QVariant(QStringLiteral("abc"))}) {
        SCOPED_TRACE(amount.toString().toStdString());
        QVector<QVector<QVariant>> data{{QStringLiteral("D1"), QStringLiteral("CRUZ, JUAN"), 10.5},
                                        {QStringLiteral("D2"), QStringLiteral("SANTOS, MARIA"), amount}};
        try {
            layoutReport(t, Recordset({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("Amount")}, data), context());
            ADD_FAILURE() << "an amount that is no number was summed";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The Amount of the line SANTOS, MARIA (D2) is \"%1\", which is not a number: "
                                                  "the report template \"Sample.rpt\" cannot sum it. Correct it where it is stored.")
                                       .arg(amount.toString()));
        }
    }
}

namespace {

// A form of one stored row: labelled lines two by two, a paragraph, the
// tooth chart and the signatures.
const char *const kRecordForm = R"(
[report]
title = EXAMINATION
empty = Nothing stored.

[parameters]
IDNum = text

[tables]
exam = Vestrel.tbExam

[query]
bind = IDNum
SELECT * FROM {exam} WHERE IDNum = ?

[record]
section = EXAMINEE {IDNum}
columns = 2
line = Name | {LastName}, {FirstName}
line = Examined | {Transdate:date}
line = Rating | {Rating|A=Class A|B=Class B}
note = Defects: {Defects}
section = DENTAL CHART
teeth = UR, UL, LR, LL | Missing X   Cavity V
section =
columns = 2
signature = Medical Examiner | {Examiner}
signature = Department Head | {DeptHead}
)";

// Builds one row with eight named fields and 32 tooth columns, UR1 to LL8, all null except UL8 X,
// UR1 V and LR8 O. extraFields adds that many null columns named F0, F1 and so on.
Recordset examRow(const QString &defects, int extraFields = 0)
{
    QStringList names{"IDNum", "LastName", "FirstName", "Transdate", "Rating", "Defects", "Examiner", "DeptHead"};
    QVector<QVariant> row{"500002B", "O'BRIEN", "PATRICK", "2024-03-05 14:30:00", "B", defects, "REYES, ANTONIO LIM", ""};
    for (const char *q : {"UR", "UL", "LR", "LL"})
        for (int i = 1; i <= 8; ++i) {
            names << QString::fromLatin1(q) + QString::number(i);
            row << QVariant();
        }
    row[names.indexOf("UL8")] = "X";
    row[names.indexOf("UR1")] = "V";
    row[names.indexOf("LR8")] = "O";
    for (int i = 0; i < extraFields; ++i) {
        names << QStringLiteral("F%1").arg(i);
        row << QVariant();
    }
    return Recordset(names, {row});
}

}  // namespace

// Name and Examined share one line in two columns, and Rating starts the next. The date field
// prints without its time, and B maps to Class B.
TEST(RecordReport, OneRowPrintsAsLabelledLinesAToothChartAndSignatures)
{
    RenderContext c = context();
    c.parameters.insert(QStringLiteral("idnum"), QStringLiteral("500002B"));
    const ReportTemplate t = parseTemplate(QString::fromLatin1(kRecordForm), QStringLiteral("Form.rpt"));
    ASSERT_TRUE(t.isRecord());
    const QString text = layoutReport(t, examRow("none"), c).toText();
    EXPECT_THAT(text.toStdString(), HasSubstr("EXAMINEE 500002B\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Name\tO'BRIEN, PATRICK\tExamined\t03/05/2024\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Rating\tClass B\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Defects: none\n"));
    // Numbers 8..1 1..8 over the rows; the upper row starts with the left quadrant's 8.
    EXPECT_THAT(text.toStdString(), HasSubstr("8\t7\t6\t5\t4\t3\t2\t1\t1\t2\t3\t4\t5\t6\t7\t8\n"));
    // The upper row holds X (UL8) and V (UR1), and the lower row holds O (LR8).
    EXPECT_THAT(text.toStdString(), HasSubstr("UPPER\tX\tV\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("LOWER\tO\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Missing X   Cavity V\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("REYES, ANTONIO LIM\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Medical Examiner\tDepartment Head\n"));

    // The upper row's X sits left of its V, under the first and ninth numbers.
    const ReportDocument chart = layoutReport(t, examRow("none"), c);
    const Page &page = chart.pages.first();
    double x = -1, v = -1;
    for (const TextItem &item : page.texts) {
        if (item.text == QLatin1String("X"))
            x = item.rect.left();
        if (item.text == QLatin1String("V"))
            v = item.rect.left();
    }
    EXPECT_LT(x, v);

    // A long paragraph wraps on as many lines as it needs, then onto a page
    // that names its section again.
    const QString longText = QStringLiteral("scar on the left forearm; ").repeated(400);
    const ReportDocument doc = layoutReport(t, examRow(longText), c);
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList pages = pagesOf(doc.toText());
    EXPECT_THAT(pages.at(1).toStdString(), HasSubstr("EXAMINEE 500002B (continued)"));
    EXPECT_EQ(QString(doc.toText()).remove(QRegularExpression("[\\s]")).count(QStringLiteral("forearm;")), 400);
}

// A value's parts in brackets print with their own value only: no caption
// stands over an empty value, and a line with no value prints its label alone.
TEST(RecordReport, ABracketedCaptionPrintsOnlyWithItsValue)
{
    // A record template needs only [query] and [record]. The brackets make each caption print only
    // when its field has a value.
    const ReportTemplate t = parseTemplate(QStringLiteral("[query]\nSELECT 1\n[record]\nsection = VISION\n"
                                                          "line = Far OD 20/ | [uncorrected {U}]    [corrected {C}]\n"
                                                          "line = Blood pressure | {S} / {D}\n"),
                                           QStringLiteral("Form.rpt"));
    struct Case { const char *u, *c, *printed; };
    const Case cases[] = {
        {"20", "15", "Far OD 20/\tuncorrected 20    corrected 15\n"},
        {"20", "", "Far OD 20/\tuncorrected 20\n"},
        {"", "15", "Far OD 20/\tcorrected 15\n"},
        {"", "", "Far OD 20/\n"},
    };
    for (const Case &c : cases) {
        // D is empty, so the blood pressure line keeps the " /" between the fields and ends after
        // it.
        const Recordset row({"U", "C", "S", "D"}, {{QString::fromLatin1(c.u), QString::fromLatin1(c.c), "120", ""}});
        const QString text = layoutReport(t, row, context()).toText();
        EXPECT_THAT(text.toStdString(), HasSubstr(c.printed)) << c.u << "/" << c.c;
        // Outside brackets the text between the fields stays.
        EXPECT_THAT(text.toStdString(), HasSubstr("Blood pressure\t120 /\n"));
    }
}

// Each case changes one thing in kRecordForm and must be refused with a message naming the fault.
TEST(RecordReport, FaultsAreNamed)
{
    const QString base = QString::fromLatin1(kRecordForm);
    struct Case { const char *name; QString text; const char *message; };
    const Case cases[] = {
        {"three quadrants", QString(base).replace(QStringLiteral("UR, UL, LR, LL"), QStringLiteral("UR, UL, LR")), "teeth names the column prefixes of four quadrants"},
        {"a prefix that is no name", QString(base).replace(QStringLiteral("UR, UL"), QStringLiteral("U;R, UL")), "\"U;R\" is not a column prefix"},
        {"unknown key", base + QStringLiteral("colour = red\n"), "unknown key \"colour\" in [record]"},
        {"columns beside a record", base + QStringLiteral("[columns]\nName | Patient\n"), "a [record] template has no [columns], [group] or [summary]"},
        {"no columns at all", QString(base).replace(QStringLiteral("columns = 2"), QStringLiteral("columns = 0")), "columns is a whole number from 1 to 6"},
    };
    for (const Case &c : cases) {
        try {
            parseTemplate(c.text, QStringLiteral("Form.rpt"));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ReportError &e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.message)) << c.name;
        }
    }
    // A field the query does not return is named, never printed as nothing.
    const ReportTemplate t = parseTemplate(QString(base).replace(QStringLiteral("{Rating|"), QStringLiteral("{Ratng|")), QStringLiteral("Form.rpt"));
    try {
        layoutReport(t, examRow("none"), context());
        ADD_FAILURE() << "a misspelt field was printed";
    } catch (const ReportError &e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("shows the field Ratng, which its query does not return"));
    }
    // No row: the empty text.
    EXPECT_THAT(layoutReport(parseTemplate(base, QStringLiteral("Form.rpt")), Recordset(examRow("").columns()), context()).toText().toStdString(),
                HasSubstr("Nothing stored."));
}

}  // namespace tst_reportengine
