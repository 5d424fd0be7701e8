#pragma once

#include <QDate>
#include <QLineEdit>
#include <functional>

#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/Groups.h"

// A user's full entry on described windows: every stored box typed with the
// text `boxText` gives it (an empty text leaves the box alone), every group
// on its last element (its findings box typed into when that element stores it), every check box ticked, every date picker on
// 03/05/2024. `boxText` gets the field, its place in the table (from 1) and
// the box's typing limit.
inline void fillStoredControls(const platform::fields::Pages &pages, const platform::fields::FormCodec &codec,
                               const std::function<QString(const platform::fields::Field &, int, int)> &boxText)
{
    using namespace platform::fields;
    int n = 0;
    for (const Field &f : codec.table().fields()) {
        QWidget *page = pages.value(f.page);
        ++n;
        switch (f.kind) {
        case Kind::Text: {
            QWidget *box = platform::controls::require(page, f.controls.at(0));
            int limit = 100;
            if (const int typing = typingLimit(box); typing > 0 && qobject_cast<QLineEdit *>(box))
                limit = typing;
            if (const QString text = boxText(f, n, limit); !text.isNull())
                platform::controls::setText(page, f.controls.at(0), text);
            break;
        }
        case Kind::Options:
        case Kind::Findings:
            if (!f.choices.isEmpty())
                selectNamed(page, f.elementName(f.choices.last().element));
            // A findings box its chosen element stores is typed into too.
            if (f.kind == Kind::Findings && f.controls.size() > 1 && !f.choices.isEmpty()
                && f.choices.last().element == f.freeElement) {
                // Typed as a text field of the same column.
                Field asBox = f;
                asBox.kind = Kind::Text;
                asBox.controls = {f.controls.at(1)};
                QWidget *box = platform::controls::require(page, f.controls.at(1));
                const int typing = typingLimit(box);
                if (const QString text = boxText(asBox, n, typing > 0 && qobject_cast<QLineEdit *>(box) ? typing : 100);
                    !text.isNull())
                    platform::controls::setText(page, f.controls.at(1), text);
            }
            break;
        case Kind::Check:
            platform::controls::setValue(page, f.controls.at(0), 1);
            break;
        case Kind::Date:
            platform::controls::setValue(page, f.controls.at(0), QDate(2024, 3, 5));
            break;
        default:
            break;
        }
    }
}

// A stored row re-opened into fresh windows of `descriptions` (owned by the
// caller), as the re-open does: the row decoded, the values the inquiry's
// grid hands over taken from the filled windows `filled`, and a control
// saved but never read back set as its opener would, from `filled` too.
inline QList<platform::fields::DescribedForm *> reopenedWindows(
    const QList<const platform::fields::FormDescription *> &descriptions, const platform::fields::FormCodec &codec,
    const platform::fields::Pages &filled, const platform::fields::StoredRow &row)
{
    using namespace platform::fields;
    QList<DescribedForm *> windows;
    Pages fresh;
    for (const FormDescription *d : descriptions) {
        windows << new DescribedForm(*d);
        fresh << windows.last();
    }
    QVariantMap handed;
    for (const Field &f : codec.handed())
        handed.insert(f.column, platform::controls::text(filled.value(f.page), f.controls.at(0)));
    codec.decode(fresh, row, handed);
    for (const Field &f : codec.table().fields()) {
        if (f.loaded)
            continue;
        if (f.kind == Kind::Text) {
            platform::controls::setText(fresh.value(f.page), f.controls.at(0),
                                        platform::controls::text(filled.value(f.page), f.controls.at(0)));
            continue;
        }
        for (const QString &name : f.controlNames())
            if (platform::controls::exists(filled.value(f.page), name))
                platform::controls::setValue(fresh.value(f.page), name,
                                             platform::controls::value(filled.value(f.page), name));
    }
    return windows;
}
