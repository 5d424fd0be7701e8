#include "platform/fields/Builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QValidator>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/Widgets.h"

namespace platform::fields {

MemoBox::MemoBox(int maxLength, QWidget *parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MemoBox::enforceLimit);
}

void MemoBox::enforceLimit()
{
    if (m_maxLength <= 0)
        return;
    const QString all = toPlainText();
    if (all.size() <= m_maxLength)
        return;
    QTextCursor cursor = textCursor();
    const int position = std::min(cursor.position(), m_maxLength);
    setPlainText(all.left(m_maxLength));  // re-enters once, within the limit
    cursor = textCursor();
    cursor.setPosition(position);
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

class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit *box, int maxLength) : QValidator(box), m_box(box), m_max(maxLength) {}
    State validate(QString &input, int &) const override
    {
        return input.size() <= m_max || input.size() < m_box->text().size() ? Acceptable : Invalid;
    }

private:
    QLineEdit *m_box;
    int m_max;
};

}  // namespace

void limitTyping(QLineEdit *box, int maxLength)
{
    box->setMaxLength(32767);
    box->setValidator(new TypingLimit(box, maxLength));
}

QLineEdit *textBox(const QString &name, int maxLength, bool locked)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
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
        if (e.index == preset)
            r->setChecked(true);
    }
    if (orientation == Qt::Horizontal)
        layout->addStretch(1);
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
        const int col = (i % pairsPerRow) * 2;
        QLineEdit *box = textBox(spec.name, spec.maxLength, spec.locked);
        auto *label = new QLabel(spec.caption);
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
    int r = 1;
    for (const FindingRow &row : rows) {
        grid->addWidget(new QLabel(row.caption), r, 0);
        QList<Element> elements;
        for (int e = 0; e < optionCaptions.size(); ++e)
            elements << Element{e, optionCaptions.at(e)};
        grid->addWidget(optionGroup(row.group, elements, preset), r, 1);
        grid->addWidget(textBox(row.box, findingsMaxLength), r, 2);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    return holder;
}

}  // namespace platform::fields
