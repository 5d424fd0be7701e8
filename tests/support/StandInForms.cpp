#include "support/StandInForms.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Builder.h"

namespace standins {

namespace {

// base is the group's name, and its buttons are found by indexedName(base, i). elements is the
// button count. preset is passed unchanged to optionGroup; the table uses 0 or -1.
struct OptionGroup {
    QString base;
    int elements;
    int preset;
};

// Templates in shapes() leave name empty; named() fills it in on a copy.
struct Shape {
    QString name;
    QStringList boxes;
    QList<OptionGroup> groups;
    QStringList datePickers;
    // Its load step fills txtSname from the stored result its AdmissionNumber names.
    bool loadsStoredResult = false;
};

// The global values as of the last entry; record() compares against them.
QString lastExaminerCode;
QString lastExaminerName;

// Called with an empty entry, only global changes are logged. Example: gExaminerCode goes from ""
// to D001 before a box write, so "gExaminerCode=D001" is logged ahead of that write.
void record(const QString &entry)
{
    // Module values are set between writes; each entry first notes a change.
    if (gExaminerCode != lastExaminerCode) {
        lastExaminerCode = gExaminerCode;
        log() << QStringLiteral("gExaminerCode=") + gExaminerCode;
    }
    if (gExaminerName != lastExaminerName) {
        lastExaminerName = gExaminerName;
        log() << QStringLiteral("gExaminerName=") + gExaminerName;
    }
    if (!entry.isEmpty())
        log() << entry;
}

class StandIn : public platform::Form {
public:
    explicit StandIn(const Shape &shape) : Form(shape.name), m_shape(shape)
    {
        setWindowTitle(shape.name);
        auto *layout = new QFormLayout(this);
        for (const QString &box : shape.boxes) {
            auto *edit = new QLineEdit;
            edit->setObjectName(box);
            layout->addRow(box, edit);
            // Each entry is prefixed by the form's objectName and a space, which entriesOf strips.
            // Example: "frmPERegister txtSname=SANTOS".
            connect(edit, &QLineEdit::textChanged, this,
                    [this, box](const QString &text) { record(objectName() + QLatin1Char(' ') + box + QLatin1Char('=') + text); });
        }
        for (const OptionGroup &g : shape.groups) {
            QList<platform::fields::Element> elements;
            // Element i has value i and caption the number i.
            for (int i = 0; i < g.elements; ++i)
                elements.append({i, QString::number(i)});
            layout->addRow(g.base, platform::fields::optionGroup(g.base, elements, g.preset));
            for (int i = 0; i < g.elements; ++i) {
                // This relies on optionGroup naming its buttons with indexedName. Only a button
                // turning on is logged, so a switch from 0 to 1 logs just "optSex=1".
                auto *b = findChild<QAbstractButton *>(platform::controls::indexedName(g.base, i));
                connect(b, &QAbstractButton::toggled, this, [this, g, i](bool on) {
                    if (on)
                        record(objectName() + QLatin1Char(' ') + g.base + QLatin1Char('=') + QString::number(i));
                });
            }
        }
        for (const QString &picker : shape.datePickers) {
            QDateEdit *d = platform::fields::datePicker(picker);
            layout->addRow(picker, d);
            connect(d, &QDateEdit::dateChanged, this, [this, picker](const QDate &date) {
                // Logged as yyyy-MM-dd.
                record(objectName() + QLatin1Char(' ') + picker + QLatin1Char('=') + date.toString(Qt::ISODate));
            });
        }
    }

protected:
    void onLoad() override
    {
        record(objectName() + QStringLiteral(" load"));
        // When the shape asks for it and AdmissionNumber is set, txtSname becomes "STORED " plus
        // that number. The textChanged connection logs this after the load entry.
        const QString stored = property("AdmissionNumber").toString();
        if (m_shape.loadsStoredResult && !stored.isEmpty())
            platform::controls::setText(this, QStringLiteral("txtSname"), QStringLiteral("STORED ") + stored);
    }
    void onActivate() override { record(objectName() + QStringLiteral(" activate")); }

private:
    Shape m_shape;
};

// Box lists shared by several shapes.
const QStringList kIdentity = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtIDNum", "txtTransNo"};
const QStringList kExaminer = {"txtECode", "txtExaminer", "txtDeptHead", "txtHCode"};

QList<Shape> shapes()
{
    // Both groups are preset to element 0.
    const QList<OptionGroup> statusAndSex = {{"optStatus", 4, 0}, {"optSex", 2, 0}};
    const Shape package = {QString(),
                           {"txtSname", "txtFname", "txtMname", "txtControlNo", "txtHospNo", "txtBirth", "txtWork",
                            "txtSSS", "txtCode", "txtCompany", "txtAdmNo"},
                           statusAndSex,
                           {}};
    const Shape resultEntry = {QString(), kIdentity + QStringList{"txtCode", "txtCompany"}, {}, {"dtExamDate"}};
    const Shape clientForm = {QString(), kIdentity, {}, {"dtExamDate"}};
    const Shape companion = {QString(), kExaminer, {}, {}};
    // Takes the template by value and returns a named copy, so one template serves many windows.
    auto named = [](Shape s, const char *name) {
        s.name = QString::fromLatin1(name);
        return s;
    };
    Shape quaylo = named(clientForm, "frmPEQuaylo");
    quaylo.loadsStoredResult = true;
    Shape otherCountry = named(clientForm, "frmPEOtherCountry");
    otherCountry.loadsStoredResult = true;
    // A client form plus the examiner boxes and txtRemarks.
    Shape selbrook = named(clientForm, "frmPESelbrook");
    selbrook.boxes << kExaminer << "txtRemarks";
    // The order here is the order of names() and of registration.
    return {
        named(package, "frmPERegister"),
        named(package, "frmPERegisterEditing"),
        {"frmOutRequest", {"txtSname", "txtFname", "txtMname", "txtHospNo"}, {}, {}},
        {"frmOutConsultation",
         {"txtSname", "txtFname", "txtMname", "txtHospNo", "txtBirth", "txtStreet", "txtBarangay", "txtTown",
          "txtCompCode", "txtCompany"},
         {{"optStatus", 4, -1}, {"optSex", 2, -1}, {"optPlan", 2, -1}},
         {}},
        named(resultEntry, "frmPhyExam"),
        named(resultEntry, "frmPhysicalExaminationA"),
        quaylo,
        named(companion, "frmExamQuaylo"),
        named(clientForm, "frmPETaiwan"),
        named(clientForm, "frmPETolmaven"),
        named(clientForm, "frmPEDunmor"),
        named(companion, "frmExamDunmor"),
        named(clientForm, "frmPEBrask"),
        named(companion, "frmExamBrask"),
        selbrook,
        otherCountry,
        named(companion, "frmExamOtherCountry"),
    };
}

}  // namespace

const QStringList &names()
{
    // Built once, on the first call.
    static const QStringList all = [] {
        QStringList n;
        for (const Shape &s : shapes())
            n << s.name;
        return n;
    }();
    return all;
}

void registerStandIns()
{
    for (const Shape &shape : shapes())
        platform::Forms::instance().registerForm(shape.name, [shape] { return new StandIn(shape); });
    // Cleared after registering, and the globals are taken as the baseline.
    clearLog();
}

QStringList &log()
{
    static QStringList entries;
    return entries;
}

void clearLog()
{
    log().clear();
    lastExaminerCode = gExaminerCode;
    lastExaminerName = gExaminerName;
}

QStringList entriesOf(const QString &window)
{
    QStringList out;
    // The trailing space keeps one window from taking another's entries. Example: prefix
    // "frmPERegister " does not match "frmPERegisterEditing load", and global entries such as
    // "gExaminerCode=D001" never match.
    const QString prefix = window + QLatin1Char(' ');
    for (const QString &e : log())
        if (e.startsWith(prefix))
            out << e.mid(prefix.size());
    return out;
}

}  // namespace standins
