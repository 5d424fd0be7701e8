/*
 * Turns the raw column names and stored codes of a filled grid into the headings and words the
 * forms show. A table built once maps each lower-case column name to a heading in words and an
 * optional converter for its data cells. showColumnsAsTheFormsDo walks the grid's heading row
 * through that table after each fill. The date, sex and civil-status converters read the stored
 * text as it stands, and return it unchanged whenever it does not fit their pattern.
 */
#include "platform/db/ShownColumns.h"

#include "platform/ui/Grid.h"

namespace platform {

namespace {

struct Column {
    QString heading;
    Grid::Shown shown;
};

// The columns the searches and lists return, by lower-case name.
const QHash<QString, Column> &knownColumns()
{
    // Built on the first call and kept for the program's life; C++ runs a function-local static's
    // initializer once, even with several threads calling.
    static const QHash<QString, Column> columns = [] {
        QHash<QString, Column> c;
        const auto add = [&c](const char *name, const char *heading, Grid::Shown shown = {}) {
            c.insert(QString::fromLatin1(name), {QString::fromLatin1(heading), std::move(shown)});
        };
        add("code", "Code");
        add("lastname", "Last Name");
        add("firstname", "First Name");
        add("middlename", "Middle Name");
        add("hospnum", "Hospital #");
        add("controlnum", "Control No.");
        add("civilstatus", "Civil Status", shownCivilStatus);
        add("sex", "Sex", shownSex);
        add("birthdate", "Birth Date", shownDate);
        add("age", "Age");
        add("natureofwork", "Nature of Work");
        add("occupation", "Occupation");
        add("sss", "SSS No.");
        add("accountnum", "Account No.");
        add("companycode", "Company Code");
        add("company", "Company");
        add("idnum", "Admission No.");
        add("since", "Visit Date", shownDate);
        add("transdate", "Examination Date", shownDate);
        // This heading-shaped key is put in by hand, so the loop below finds it already present
        // and leaves it as it is.
        add("examination date", "Examination Date", shownDate);
        add("status", "Status");
        add("medical examiner", "Medical Examiner");
        add("examiner", "Examiner");
        add("examinername", "Examiner");
        add("doctorid", "Examiner Code");
        add("transnum", "Trans. No.");
        add("street", "Street");
        add("barangay", "Barangay");
        add("town", "Town");
        add("address", "Address");
        add("remarks", "Remarks");
        add("package", "Package");
        add("packageid", "Package Code");
        add("refnum", "RefNum");
        add("employer", "Employer");
        add("telnumber", "Telephone");
        add("depthead", "Department Head");
        add("deptheadname", "Department Head");
        add("admdate", "Registration Date", shownDate);
        add("penum", "P.E. No.");
        add("pestatus", "P.E. Status");
        add("releasedate", "Release Date", shownDate);
        add("timein", "Time In");
        add("timeout", "Time Out");
        // A heading already in words is known by its words too, so a list
        // shown twice stays as it is.
        for (const Column &column : c.values())
            if (!c.contains(column.heading.toLower()))
                c.insert(column.heading.toLower(), column);
        return c;
    }();
    return columns;
}

bool digitsAt(const QString &s, int from, int count)
{
    // The caller must have checked that s holds at least from + count characters, since at() is
    // not bounds-safe here.
    for (int i = from; i < from + count; ++i)
        if (!s.at(i).isDigit())
            return false;
    return true;
}

}  // namespace

void showColumnsAsTheFormsDo(Grid *grid, const QHash<QString, QString> &headings)
{
    // Without a heading row there are no names to look up.
    if (grid->fixedRows() < 1)
        return;
    for (int c = grid->fixedCols(); c < grid->cols(); ++c) {
        const QString name = grid->textMatrix(0, c).trimmed().toLower();
        const auto known = knownColumns().constFind(name);
        const auto own = headings.constFind(name);
        // A window's own wording wins over the known heading. After one pass the cell reads "Last
        // Name", and a second pass finds "last name" through the heading-word keys.
        if (own != headings.constEnd())
            grid->setTextMatrix(0, c, *own);
        else if (known != knownColumns().constEnd())
            grid->setTextMatrix(0, c, known->heading);
        // How a column shows is reset on every call, even for an unknown name, so a converter set
        // by an earlier fill on this index does not carry over.
        grid->setColumnShown(c, known != knownColumns().constEnd() ? known->shown : Grid::Shown());
    }
}

QString shownDate(const QString &stored)
{
    // Read as it stands: a stored "yyyy-MM-dd" rearranged, no parse per cell.
    const QString s = stored.trimmed();
    // The size check comes before at(10), so a bare "yyyy-MM-dd" is safe. "yyyy-MM-ddThh:mm"
    // becomes "MM/dd/yyyy". A text already in mm/dd/yyyy fails the dash at 4 and comes back as it
    // was.
    if (s.size() >= 10 && digitsAt(s, 0, 4) && s.at(4) == u'-' && digitsAt(s, 5, 2) && s.at(7) == u'-'
        && digitsAt(s, 8, 2) && (s.size() == 10 || s.at(10) == u' ' || s.at(10) == u'T'))
        return s.mid(5, 2) + u'/' + s.mid(8, 2) + u'/' + s.left(4);
    // The untrimmed original is returned, not the trimmed copy.
    return stored;
}

QString shownSex(const QString &stored)
{
    // Upper-casing lets "m" and " f " match too.
    const QString code = stored.trimmed().toUpper();
    if (code == QLatin1String("M"))
        return QStringLiteral("Male");
    if (code == QLatin1String("F"))
        return QStringLiteral("Female");
    return stored;
}

QString shownCivilStatus(const QString &stored)
{
    static const QStringList words{QStringLiteral("Single"), QStringLiteral("Married"), QStringLiteral("Separated"),
                                   QStringLiteral("Widow/er")};
    const QString code = stored.trimmed();
    bool digit = false;
    const int n = code.toInt(&digit);
    // The size check keeps out "02" and "12", which toInt would accept. So "3" gives words[2],
    // "Separated", while "0" and "5" fall outside 1..4 and come back unchanged.
    return digit && code.size() == 1 && n >= 1 && n <= words.size() ? words.at(n - 1) : stored;
}

}  // namespace platform
