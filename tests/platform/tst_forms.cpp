#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Grid.h"
#include "platform/Messages.h"
#include "platform/Recordset.h"
#include "platform/Settings.h"
#include "platform/Widgets.h"
#include "support/ScriptedMessages.h"

using namespace platform;

namespace {

int g_loads = 0;

// A small window with one control of each kind.
class frmSample : public Form {
public:
    frmSample() : Form(QStringLiteral("frmSample"))
    {
        auto *layout = new QVBoxLayout(this);
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
            return w;
        };
        txtName = static_cast<QLineEdit *>(add(new QLineEdit, "txtName"));
        txtName->setMaxLength(10);
        add(new QLineEdit, "txtNext");
        add(new MaskedDateEdit, "mskDate");
        add(new QCheckBox(QStringLiteral("Smoker")), "chkSmoker");
        for (int i = 0; i < 3; ++i)
            add(new QRadioButton(QStringLiteral("Case %1").arg(i)), controls::indexedName(QStringLiteral("optCase"), i).toLatin1());
        auto *combo = static_cast<QComboBox *>(add(new QComboBox, "cboSex"));
        combo->addItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
        add(new QDateEdit, "dtpExam");
        auto *ok = static_cast<QPushButton *>(add(new QPushButton(QStringLiteral("&OK")), "cmdOK"));
        connect(ok, &QPushButton::clicked, this, [this] {
            if (msgBox(QStringLiteral("Save it?"), MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Verification")) == MsgResult::Yes)
                accept();
        });
        connect(txtName, &QLineEdit::textChanged, this, [this] { ++changes; });
    }
    QLineEdit *txtName;
    int changes = 0;

protected:
    void onLoad() override { ++g_loads; }
};

class FormsTest : public testing::Test {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        Forms::instance().registerForm(QStringLiteral("frmSample"), [] { return new frmSample; });
        g_loads = 0;
    }
    void TearDown() override { Forms::instance().reset(); }
};

}  // namespace

TEST_F(FormsTest, DefaultInstanceLivesUntilUnloaded)
{
    EXPECT_EQ(Forms::instance().form(QStringLiteral("frmNotBuiltYet")), nullptr);
    Form *first = Forms::instance().form(QStringLiteral("frmSample"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Forms::instance().form(QStringLiteral("FRMSAMPLE")), first);
    EXPECT_EQ(g_loads, 0);  // created, not loaded

    controls::setText(first, QStringLiteral("txtName"), QStringLiteral("KEPT"));  // touching a control loads it
    EXPECT_EQ(g_loads, 1);
    first->showModeless();
    first->hideForm();
    first->showModeless();
    EXPECT_EQ(g_loads, 1);  // shown again, not loaded again
    first->hideForm();
    EXPECT_EQ(controls::text(Forms::instance().form(QStringLiteral("frmSample")), QStringLiteral("txtName")), QStringLiteral("KEPT"));

    ASSERT_TRUE(first->unload());
    EXPECT_FALSE(Forms::instance().isLoaded(QStringLiteral("frmSample")));
    Form *second = Forms::instance().form(QStringLiteral("frmSample"));
    EXPECT_EQ(controls::text(second, QStringLiteral("txtName")), QString());
    EXPECT_EQ(g_loads, 2);
}

TEST_F(FormsTest, ControlsReadAndWriteByNameAcrossKinds)
{
    Form *f = Forms::instance().form(QStringLiteral("frmSample"));
    struct Case { const char *control; QVariant written; QVariant read; };
    const Case cases[] = {
        {"txtName", QStringLiteral("DELA CRUZ"), QStringLiteral("DELA CRUZ")},
        {"txtName", QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("ABCDEFGHIJ")},  // max length 10
        {"mskDate", QStringLiteral(""), QStringLiteral("  /  /    ")},
        {"mskDate", QStringLiteral("02/29/2024"), QStringLiteral("02/29/2024")},
        {"mskDate", QDate(2026, 12, 14), QStringLiteral("12/14/2026")},
        {"chkSmoker", 1, 1},
        {"chkSmoker", 2, 2},
        {"chkSmoker", 0, 0},
        {"optCase(2)", true, true},
        {"optCase_2", true, true},
        {"cboSex", QStringLiteral("female"), QStringLiteral("FEMALE")},
        {"dtpExam", QDate(2026, 1, 31), QDate(2026, 1, 31)},
    };
    for (const Case &c : cases) {
        controls::setValue(f, QString::fromLatin1(c.control), c.written);
        EXPECT_EQ(controls::value(f, QString::fromLatin1(c.control)), c.read) << c.control << " <- " << c.written.toString().toStdString();
    }
    // Option buttons of one group exclude each other.
    controls::setValue(f, QStringLiteral("optCase(0)"), true);
    EXPECT_EQ(controls::value(f, QStringLiteral("optCase_2")), false);

    // Code that writes a control runs the same reaction as typing would.
    auto *sample = static_cast<frmSample *>(f);
    const int before = sample->changes;
    controls::setText(f, QStringLiteral("txtName"), QStringLiteral("X"));
    EXPECT_EQ(sample->changes, before + 1);

    try {
        controls::value(f, QStringLiteral("txtMissing"));
        ADD_FAILURE() << "a missing control must be reported";
    } catch (const ControlError &e) {
        EXPECT_EQ(e.form(), QStringLiteral("frmSample"));
        EXPECT_EQ(e.control(), QStringLiteral("txtMissing"));
    }
    EXPECT_FALSE(controls::exists(f, QStringLiteral("optCase(7)")));
}

TEST_F(FormsTest, EnterMovesToTheNextField)
{
    Form *f = Forms::instance().form(QStringLiteral("frmSample"));
    f->showModeless();
    QApplication::setActiveWindow(f);
    auto *name = static_cast<QLineEdit *>(controls::find(f, QStringLiteral("txtName")));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), controls::find(f, QStringLiteral("txtNext")));
    f->hideForm();
}

TEST_F(FormsTest, ScriptAnswersMessagesAndActsOnModalWindows)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmSample"), [](QDialog *d) {
              QTest::keyClicks(static_cast<QLineEdit *>(controls::find(d, QStringLiteral("txtName"))), QStringLiteral("typed"));
              controls::click(d, QStringLiteral("cmdOK"));
          })
        .expect(QStringLiteral("Save it?"), QStringLiteral("Verification"), MsgResult::Yes);
    Form *f = Forms::instance().form(QStringLiteral("frmSample"));
    EXPECT_EQ(f->showModal(), QDialog::Accepted);
    EXPECT_EQ(controls::text(f, QStringLiteral("txtName")), QStringLiteral("typed"));
    EXPECT_TRUE(script.done());
}

TEST_F(FormsTest, UnexpectedMessageOrWindowFailsWithoutBlocking)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages script;
            EXPECT_EQ(msgBox(QStringLiteral("Record not found."), MsgButtons::YesNo), MsgResult::No);
        },
        "Unexpected message: \"Record not found.\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages script;
            EXPECT_EQ(Forms::instance().form(QStringLiteral("frmSample"))->showModal(), QDialog::Rejected);
        },
        "Unexpected modal window: frmSample");
    EXPECT_NONFATAL_FAILURE({ ScriptedMessages script; script.expect(QStringLiteral("Never shown")); },
                            "Expected message never shown: Never shown");
}

TEST(GridTest, FillsFromRecordsetBehindTheFixedColumn)
{
    Grid grid;
    Recordset rs({QStringLiteral("Lastname"), QStringLiteral("DoctorID")},
                 {{QStringLiteral("REYES"), QStringLiteral("D001")}, {QStringLiteral("HALVORSEN"), QVariant()}});
    grid.fillFromRecordset(rs);
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("Lastname"));
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("D001"));
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("HALVORSEN"));
    EXPECT_EQ(grid.textMatrix(2, 2), QString());
    grid.setRow(2);
    EXPECT_EQ(grid.row(), 2);

    grid.fillFromRecordset(Recordset({QStringLiteral("Lastname")}, {}));
    EXPECT_EQ(grid.rows(), 2);  // one empty data row remains
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
}

TEST(SettingsTest, SeafarerSwitchIsKeptAsText)
{
    Settings::store().remove(QStringLiteral("Ostrevanic/Seafarer"));
    EXPECT_FALSE(Settings::hasSeafarer());
    EXPECT_TRUE(Settings::seafarer(true));
    EXPECT_FALSE(Settings::seafarer(false));
    Settings::setSeafarer(false);
    EXPECT_EQ(Settings::store().value(QStringLiteral("Ostrevanic/Seafarer")).toString(), QStringLiteral("False"));
    EXPECT_FALSE(Settings::seafarer(true));
    Settings::setSeafarer(true);
    EXPECT_TRUE(Settings::seafarer(false));
}
