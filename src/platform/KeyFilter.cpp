#include "platform/KeyFilter.h"

#include <QChar>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

namespace {

// Runs every typed character of a box through a key filter.
class KeyFilterHook : public QObject {
public:
    KeyFilterHook(QWidget *box, KeyFilter filter) : QObject(box), m_filter(std::move(filter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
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
    KeyFilter m_filter;
};

}  // namespace

void attachKeyFilter(QWidget *box, KeyFilter filter)
{
    if (!box || !filter)
        return;
    box->installEventFilter(new KeyFilterHook(box, std::move(filter)));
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
