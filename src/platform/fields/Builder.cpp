/*
 * Builds form controls and enforces typing limits on them. MemoBox and the TypingLimit helper both
 * let a user edit run, then cut from just before the caret whatever went past the larger of the
 * limit and the pre-edit length. Text set by code therefore stays whole. limitTyping attaches the
 * helper and sizes the box with widthFor, keepInSight and boxFrame, and records the limit for
 * typingLimit. The remaining functions create named controls and lay them out in groups and grids.
 */
#include "platform/fields/Builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QValidator>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"

namespace platform::fields {

MemoBox::MemoBox(int maxLength, QWidget *parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus rather than inserting a tab character.
    setTabChangesFocus(true);
}

void MemoBox::keyPressEvent(QKeyEvent *event)
{
    // The length before the edit lets keepWithin accept a code-set text already longer than the
    // limit.
    const int before = document()->characterCount();
    QPlainTextEdit::keyPressEvent(event);
    keepWithin(before);
}

void MemoBox::insertFromMimeData(const QMimeData *source)
{
    const int before = document()->characterCount();
    QPlainTextEdit::insertFromMimeData(source);
    keepWithin(before);
}

void MemoBox::inputMethodEvent(QInputMethodEvent *event)
{
    const int before = document()->characterCount();
    QPlainTextEdit::inputMethodEvent(event);
    keepWithin(before);
}

void MemoBox::keepWithin(int lengthBefore)
{
    if (m_maxLength <= 0)
        return;
    // characterCount() counts the document's closing paragraph mark.
    const int length = document()->characterCount() - 1;
    // With a limit of 10 and 8 characters before (count 9), a paste leaving 15 gives excess 15 -
    // max(10, 8) = 5. With 20 characters set by code, typing one more gives 21 - 20 = 1.
    const int excess = length - std::max(m_maxLength, lengthBefore - 1);
    if (excess <= 0)
        return;
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    // Clamped at 0 so the selection never starts before the document when the caret is nearer the
    // start than the excess.
    cursor.setPosition(std::max(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

QScrollArea *scrolling(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

namespace {

// Holds what is typed to a limit. A text set by code may be longer and
// stays whole; an edit may shorten it but never lengthen it past the longer
// of the limit and the text it started from: what goes beyond is taken
// back from just before the caret, so the end of a paste is dropped.
class TypingLimit : public QObject {
public:
    // Parented to the box, so it is deleted with it. m_current starts from the box's existing
    // text.
    TypingLimit(QLineEdit *box, int maxLength) : QObject(box), m_box(box), m_max(maxLength), m_current(box->text())
    {
        // Read from the box: a change made by keepWithin runs inside the
        // edit's own signals, whose text is then out of date.
        connect(box, &QLineEdit::textChanged, this, [this] {
            const QString now = m_box->text();
            // A signal with unchanged text must not overwrite m_previous with the current text.
            if (now == m_current)
                return;
            m_previous = m_current;
            m_current = now;
        });
        connect(box, &QLineEdit::textEdited, this, [this] { keepWithin(); });
    }

private:
    void keepWithin()
    {
        const QString text = m_box->text();
        // textChanged may have come first: the text before the edit is then the one before that.
        const QString &before = text == m_current ? m_previous : m_current;
        // With limit 5, before "abc" and "defgh" pasted at the end: 8 - max(5, 3) = 3. The caret
        // is at 8, so characters 5 to 8 are removed, leaving "abcde" with the caret at 5.
        const qsizetype excess = text.size() - std::max<qsizetype>(m_max, before.size());
        if (excess <= 0)
            return;
        const int caret = m_box->cursorPosition();
        const qsizetype from = std::max<qsizetype>(0, caret - excess);
        // setText emits textChanged but not textEdited, so this correction does not call
        // keepWithin again.
        m_box->setText(QString(text).remove(from, caret - from));
        m_box->setCursorPosition(int(from));
    }

    QLineEdit *m_box;
    int m_max;
    QString m_previous, m_current;
};

}  // namespace

void limitTyping(QLineEdit *box, int maxLength)
{
    // 32767 is QLineEdit's default maximum. Setting it lifts any smaller limit, so a long code-set
    // text is not cut by the box itself.
    box->setMaxLength(32767);
    // Stored even when 0, so typingLimit reports no limit for such a box.
    box->setProperty("typingLimit", maxLength);
    if (maxLength <= 0)
        return;
    new TypingLimit(box, maxLength);
    // As wide as what it holds, so "120/80" is not shown as "0/80".
    constexpr int kShownCharacters = 10;
    // A limit of 3 reserves room for 3 capitals, and a limit of 80 for only 10.
    keepInSight(box, std::min(maxLength, kShownCharacters));
    // And no wider than the limit needs: a wide box that stops taking
    // typing after three characters looks as if it had cut what was typed.
    box->setMaximumWidth(std::max(box->minimumWidth(), widthFor(box, maxLength)));
}

int widthFor(const QWidget *box, int characters)
{
    const QFontMetrics metrics(box->font());
    // The product is taken in 64 bits and clamped to QWIDGETSIZE_MAX, so a huge character count
    // cannot overflow the int result.
    const qint64 text = qint64(metrics.horizontalAdvance(QLatin1Char('W'))) * characters;
    return int(std::min<qint64>(text + boxFrame(box), QWIDGETSIZE_MAX));
}

int boxFrame(const QWidget *box)
{
    const QFontMetrics metrics(box->font());
    // The box's frame and margins: what its size hint holds beyond its 17 x's.
    return std::max(box->sizeHint().width() - metrics.horizontalAdvance(QString(17, QLatin1Char('x'))), 8);
}

void keepInSight(QWidget *box, int characters)
{
    const QFontMetrics metrics(box->font());
    const int text = metrics.horizontalAdvance(QString(characters, QLatin1Char('N')));
    // Only ever raises the minimum width, never lowers one set earlier.
    box->setMinimumWidth(std::max(box->minimumWidth(), text + boxFrame(box)));
}

int typingLimit(const QWidget *box)
{
    // MemoBox holds its limit as a member. Other boxes use the property, and an absent property
    // reads as 0.
    if (auto *memo = qobject_cast<const MemoBox *>(box))
        return memo->maxLength();
    return box->property("typingLimit").toInt();
}

void storedIn(QWidget *box, const QString &column)
{
    box->setProperty("storedColumn", column);
}

QString storedColumn(const QWidget *box)
{
    return box->property("storedColumn").toString();
}

QLineEdit *textBox(const QString &name, int maxLength, bool locked)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        limitTyping(e, maxLength);
    e->setReadOnly(locked);
    return e;
}

MemoBox *memoBox(const QString &name, int maxLength, bool locked)
{
    auto *m = new MemoBox(maxLength);
    m->setObjectName(name);
    m->setReadOnly(locked);
    return m;
}

QCheckBox *checkBox(const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
}

QDateEdit *datePicker(const QString &name, const QDate &initial)
{
    auto *d = new DatePicker;
    d->setObjectName(name);
    // Lowering the minimum to noDate() lets that date be set without being clamped to the editor's
    // default minimum.
    d->setMinimumDate(noDate());
    d->setDate(initial);
    return d;
}

QRadioButton *optionButton(const QString &base, int element, const QString &caption)
{
    auto *r = new QRadioButton(caption);
    r->setObjectName(controls::indexedName(base, element));
    return r;
}

QButtonGroup *exclusive(QObject *owner, const QList<QAbstractButton *> &buttons)
{
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (QAbstractButton *b : buttons)
        group->addButton(b);
    return group;
}

QWidget *optionGroup(const QString &base, const QList<Element> &elements, int preset, Qt::Orientation orientation)
{
    auto *holder = new QWidget;
    QBoxLayout *layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(holder))
                                                       : static_cast<QBoxLayout *>(new QVBoxLayout(holder));
    layout->setContentsMargins(0, 0, 0, 0);
    QList<QAbstractButton *> buttons;
    for (const Element &e : elements) {
        QRadioButton *r = optionButton(base, e.index, e.caption);
        layout->addWidget(r);
        buttons << r;
        // A preset matching no element's index leaves every button unchecked.
        if (e.index == preset)
            r->setChecked(true);
    }
    // The trailing stretch keeps a horizontal row packed to the left.
    if (orientation == Qt::Horizontal)
        layout->addStretch(1);
    // The group is owned by the holder, so it lives as long as the buttons' widget.
    exclusive(holder, buttons);
    return holder;
}

QGroupBox *frame(const QString &title, QLayout *layout, const QString &name)
{
    auto *g = new QGroupBox(title);
    if (!name.isEmpty())
        g->setObjectName(name);
    g->setLayout(layout);
    return g;
}

QWidget *textGrid(const QList<TextSpec> &boxes, int pairsPerRow)
{
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < boxes.size(); ++i) {
        const TextSpec &spec = boxes.at(i);
        const int row = i / pairsPerRow;
        // Each pair takes two grid columns: with 2 pairs per row, box 3 lands in row 1 with its
        // caption in column 2 and box in column 3.
        const int col = (i % pairsPerRow) * 2;
        QLineEdit *box = textBox(spec.name, spec.maxLength, spec.locked);
        auto *label = new QLabel(spec.caption);
        // The buddy lets the caption's mnemonic move focus to its box.
        label->setBuddy(box);
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
    }
    return holder;
}

QWidget *findingRows(const QList<FindingRow> &rows, const QStringList &optionCaptions, int preset,
                     const QStringList &headings, int findingsMaxLength)
{
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < headings.size(); ++i) {
        auto *h = new QLabel(headings.at(i));
        QFont bold = h->font();
        bold.setBold(true);
        h->setFont(bold);
        grid->addWidget(h, 0, i);
    }
    // Row 0 holds the headings, so finding rows start at row 1.
    int r = 1;
    for (const FindingRow &row : rows) {
        grid->addWidget(new QLabel(row.caption), r, 0);
        QList<Element> elements;
        // Every row's group gets the same captions numbered 0, 1, ..., so a given element number
        // means the same option in each row.
        for (int e = 0; e < optionCaptions.size(); ++e)
            elements << Element{e, optionCaptions.at(e)};
        grid->addWidget(optionGroup(row.group, elements, preset), r, 1);
        grid->addWidget(textBox(row.box, findingsMaxLength), r, 2);
        ++r;
    }
    // Only the findings column takes extra width.
    grid->setColumnStretch(2, 1);
    return holder;
}

}  // namespace platform::fields
