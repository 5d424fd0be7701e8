#include "platform/ui/KeyFilter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QChar>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

namespace platform {

namespace {

QString textOf(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(box))
        return memo->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(box))
        return rich->toPlainText();
    return {};
}

qsizetype caretOf(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->cursorPosition();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(box))
        return memo->textCursor().position();
    if (const auto *rich = qobject_cast<const QTextEdit *>(box))
        return rich->textCursor().position();
    return -1;
}

// Puts `text` in place of `length` characters at `from`, as an edit of the
// box (it can be undone, and the caret ends behind it).
void replaceRange(QWidget *box, int from, int length, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setSelection(from, length);
        line->insert(text);
        return;
    }
    QTextDocument *document = nullptr;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        document = memo->document();
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        document = rich->document();
    if (!document)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        memo->setTextCursor(cursor);
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->setTextCursor(cursor);
}

// Whether an event may put text into a box other than by one typed key.
bool putsTextIn(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return static_cast<const QKeyEvent *>(event)->matches(QKeySequence::Paste);
    case QEvent::MouseButtonRelease:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::MiddleButton;
    case QEvent::Drop:
    case QEvent::ContextMenu:  // its Paste item
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// Runs the characters of a box through a key filter: each typed one before
// the box sees it (when `typed`), and those a paste, drop or middle click
// put in once the box has taken them.
class KeyFilterHook : public QObject {
public:
    KeyFilterHook(QWidget *box, KeyFilter filter, bool typed)
        : QObject(box), m_box(box), m_filter(std::move(filter)), m_typed(typed)
    {
        box->installEventFilter(this);
        // A multi-line box takes mouse, drop and menu events in its viewport.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
            area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_inside)
            return false;
        if (putsTextIn(event))
            return event->type() == QEvent::ContextMenu ? filterContextMenu(watched, event) : filterWhatIsPutIn(watched, event);
        if (!m_typed || event->type() != QEvent::KeyPress || watched != m_box)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const int code = text.at(0).unicode();
        const int kept = m_filter(code);
        if (kept == code)
            return false;
        if (kept != 0) {
            // The changed character goes in as if it had been typed.
            QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(char16_t(kept))),
                              key->isAutoRepeat(), ushort(key->count()));
            watched->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, &changed);
            watched->installEventFilter(this);
        }
        return true;
    }

private:
    // Lets the box take the event, then filters what it put in.
    bool filterWhatIsPutIn(QObject *watched, QEvent *event)
    {
        const QString before = textOf(m_box);
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        filterPutIn(before);
        return true;
    }

    // The box's menu pops up and the event returns while it is still open:
    // what its Paste puts in is filtered once the chosen item has done its
    // work (connected after the box's own slot, so called after it; the
    // menu's triggered signal may come before). While the menu is open it
    // takes every key and click, so the box holds what it held when the
    // menu popped up.
    bool filterContextMenu(QObject *watched, QEvent *event)
    {
        const QWidget *open = QApplication::activePopupWidget();
        filterWhatIsPutIn(watched, event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu && menu != open) {
            const QString before = textOf(m_box);
            for (QAction *item : menu->actions())
                connect(item, &QAction::triggered, this, [this, before] {
                    if (!m_inside)
                        filterPutIn(before);
                });
        }
        return true;
    }

    // Filters what was put into the box since it held `before`: the part
    // between what stayed before and after it.
    void filterPutIn(const QString &before)
    {
        const QString after = textOf(m_box);
        if (after == before)
            return;
        qsizetype head = 0;
        const qsizetype shorter = std::min(before.size(), after.size());
        while (head < shorter && before.at(head) == after.at(head))
            ++head;
        qsizetype tail = 0;
        // What was put in ends at the caret, when the text behind it is the old one.
        const qsizetype caret = caretOf(m_box);
        const qsizetype behind = after.size() - caret;
        if (caret >= 0 && behind >= 0 && behind <= before.size() && before.size() - behind <= caret
            && after.right(behind) == before.right(behind)
            && after.left(before.size() - behind) == before.left(before.size() - behind)) {
            head = before.size() - behind;
            tail = behind;
        } else {
            while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
                ++tail;
        }
        const QString put = after.mid(head, after.size() - head - tail);
        const bool lines = !qobject_cast<QLineEdit *>(m_box);
        QString kept;
        for (const QChar c : put) {
            if (c.unicode() < 32) {
                if (lines && c == QLatin1Char('\n'))
                    kept += c;
                continue;
            }
            const int code = m_filter(c.unicode());
            if (code != 0)
                kept += QChar(char16_t(code));
        }
        if (kept != put) {
            m_inside = true;
            replaceRange(m_box, int(head), int(put.size()), kept);
            m_inside = false;
        }
    }

    QWidget *m_box;
    KeyFilter m_filter;
    bool m_typed;
    bool m_inside = false;
};

}  // namespace

void attachKeyFilter(QWidget *box, KeyFilter filter)
{
    if (!box || !filter)
        return;
    new KeyFilterHook(box, std::move(filter), true);
}

void attachPasteFilter(QWidget *box, KeyFilter filter)
{
    if (!box || !filter)
        return;
    new KeyFilterHook(box, std::move(filter), false);
}

int upperCaseKey(int keyCode)
{
    if (keyCode < 0 || keyCode > 0xFFFF)
        return keyCode;
    const int upper = QChar(char16_t(keyCode)).toUpper().unicode();
    // A key of the single-byte range stays in it (ÿ and µ have no capital there).
    if (keyCode <= 0xFF && upper > 0xFF)
        return keyCode;
    return upper;
}

}  // namespace platform
