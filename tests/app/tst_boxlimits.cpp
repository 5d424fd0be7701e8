#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Builder.h"
#include "server/Schema.h"
#include "support/EveryWindow.h"
#include "support/ScriptedMessages.h"

namespace tst_boxlimits {

using platform::Form;
using platform::Forms;
namespace fields = platform::fields;

namespace {

// The width of "Database.table.Column" in the schema; -1 when there is no
// such text column.
int columnWidth(const QString &qualified)
{
    const QStringList parts = qualified.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return -1;
    for (const platform::DatabaseDef &db :
         {server::schemas::patientData(), server::schemas::buildFile(), server::schemas::vestrel(),
          server::schemas::registerDb(), server::schemas::password(), server::schemas::patientFiles(),
          server::schemas::billing(), server::schemas::station()}) {
        if (db.name.compare(parts[0], Qt::CaseInsensitive) != 0)
            continue;
        const platform::TableDef *table = db.table(parts[1]);
        const platform::ColumnDef *column = table ? table->column(parts[2]) : nullptr;
        if (!column || column->type != platform::ColType::Text)
            return -1;
        return column->size;
    }
    return -1;
}

}  // namespace

// Every box of every registered window: no box cuts a text that code puts
// into it (a returning patient's long street would be shortened on load and
// the short one saved back), and a box that names its column lets no more be
// typed than the column holds.
TEST(BoxLimits, NoBoxCutsWhatItIsGivenAndNoneTakesMoreThanItsColumn)
{
    EveryWindow windows;
    int declared = 0;
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<Form> form = windows.open(name);
        ASSERT_NE(form, nullptr);
        for (QLineEdit *box : form->findChildren<QLineEdit *>()) {
            // Date, time and list boxes keep editors of their own.
            QWidget *owner = box->parentWidget();
            if (!box->inputMask().isEmpty() || (owner && (owner->inherits("QAbstractSpinBox") || owner->inherits("QComboBox"))))
                continue;
            EXPECT_EQ(box->maxLength(), 32767) << box->objectName().toStdString() << " cuts what it is given";
        }
        for (QWidget *box : form->findChildren<QWidget *>()) {
            const QString column = fields::storedColumn(box);
            if (column.isEmpty())
                continue;
            ++declared;
            const int width = columnWidth(column);
            ASSERT_GE(width, 0) << box->objectName().toStdString() << ": no text column " << column.toStdString();
            const auto *line = qobject_cast<QLineEdit *>(box);
            const auto *memo = qobject_cast<QPlainTextEdit *>(box);
            const bool typed = (line && !line->isReadOnly()) || (memo && !memo->isReadOnly());
            if (width == 0 || !typed)
                continue;
            const int limit = fields::typingLimit(box);
            EXPECT_GT(limit, 0) << box->objectName().toStdString() << " takes any length for " << column.toStdString()
                                << " (" << width << ")";
            EXPECT_LE(limit, width) << box->objectName().toStdString() << " takes more than " << column.toStdString()
                                    << " (" << width << ")";
        }
    }
    EXPECT_GT(declared, 20);
}

// A box with a typing limit shows a longer text code gives it whole; typing
// may shorten it, not lengthen it; an empty box takes no more than the limit.
TEST(BoxLimits, ALimitStopsTypingOnly)
{
    QLineEdit *box = fields::textBox(QStringLiteral("txtStreet"), 5);
    box->setText(QStringLiteral("1234567"));
    EXPECT_EQ(box->text(), QStringLiteral("1234567"));
    box->setFocus();
    box->end(false);
    QTest::keyClicks(box, QStringLiteral("8"));
    EXPECT_EQ(box->text(), QStringLiteral("1234567"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("123456"));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("abcdefg"));
    EXPECT_EQ(box->text(), QStringLiteral("abcde"));
    delete box;

    fields::MemoBox *memo = fields::memoBox(QStringLiteral("txtNote"), 5);
    memo->setPlainText(QStringLiteral("1234567"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1234567"));
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("8"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1234567"));
    memo->clear();
    QTest::keyClicks(memo, QStringLiteral("abcdefg"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcde"));
    delete memo;
}

// Every box with a typing limit, as its window lays it out (each page of
// a tab panel in turn): no wider than its limit needs (a box three
// characters long that spans a column looks as if it cut what was typed),
// and a text written into it shown from its start ("BLUEWAVE SHIPPING",
// not "LUEWAVE SHIPPING").
TEST(BoxLimits, ALimitedBoxIsAsWideAsItsLimitAndShowsItsStart)
{
    EveryWindow windows;
    int limited = 0;
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<Form> form = windows.open(name);
        ASSERT_NE(form, nullptr);
        form->show();
        QSet<QLineEdit *> seen;
        auto look = [&] {
            QCoreApplication::processEvents();
            for (QLineEdit *box : form->findChildren<QLineEdit *>()) {
                const int limit = fields::typingLimit(box);
                if (limit <= 0 || !box->isVisibleTo(form.get()) || box->objectName().isEmpty() || seen.contains(box))
                    continue;
                seen.insert(box);
                ++limited;
                const int needs =
                    box->fontMetrics().horizontalAdvance(QString(limit, QLatin1Char('W'))) + fields::boxFrame(box);
                EXPECT_LE(box->width(), needs + needs / 4 + 12)
                    << box->objectName().toStdString() << " limited to " << limit << " needs " << needs;
                const QString longer =
                    QStringLiteral("BLUEWAVE SHIPPING AND MANNING ").repeated(3).left(std::max(limit * 3, 40));
                platform::controls::setText(form.get(), box->objectName(), longer);
                EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString();
            }
        };
        look();
        for (QTabWidget *tabs : form->findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                look();
            }
        form->hide();
    }
    EXPECT_GT(limited, 100);
}

}  // namespace tst_boxlimits
