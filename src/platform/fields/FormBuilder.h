#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

#include "platform/ui/Forms.h"
#include "platform/fields/Description.h"

class QWidget;

// The one builder of described windows: a description becomes Qt layouts,
// controls named as written, limits, locked and hidden controls, exclusive
// option groups with their presets, tick sets, the tooth chart, and the
// reactions wired on the controls' change signals.
namespace platform::fields {

// The work of a button named in a description ("pickDoctor"): gets the
// button's window and the node's arguments. Looked up at each click, so a
// subsystem may register it after the window is built.
using Action = std::function<void(QWidget *window, const QStringList &args)>;
void registerAction(const QString &name, Action action);
bool hasAction(const QString &name);

// Builds the description's nodes into `window` (which must have no layout).
void buildForm(QWidget *window, const FormDescription &description);
// One node as a widget, for a hand-built page that takes a described part
// (the tooth chart); the reactions are not wired.
QWidget *buildNode(const Node &node);
// Wires reactions on the controls of `window` and runs each once, so the
// window opens in the state its presets call for.
void wireReactions(QWidget *window, const QList<Reaction> &reactions);
// A box a group stores only while one of its options is chosen (the free
// element's findings or method, a value pair's value): typing into it
// chooses that option, so what is typed is what is saved.
void chooseOnTyping(QWidget *window, const QList<Node> &nodes);
// Puts the named controls first in the entry order, in the given order.
void applyTabOrder(QWidget *window, const QStringList &order);

// A window made from its description alone; subclasses add the work of
// their buttons.
template <typename T>
struct MemberOf;
template <typename R, typename C>
struct MemberOf<R C::*> {
    using Class = C;
};

class DescribedForm : public Form {
    Q_OBJECT
public:
    explicit DescribedForm(const FormDescription &description, QWidget *parent = nullptr);
    const FormDescription &description() const { return m_description; }

protected:
    // Runs `slot` when the described button `name` is clicked.
    template <typename Slot>
    void onClicked(const char *name, Slot slot)
    {
        auto *button = findChild<QPushButton *>(QString::fromLatin1(name));
        if constexpr (std::is_member_function_pointer_v<Slot>)
            connect(button, &QPushButton::clicked, static_cast<typename MemberOf<Slot>::Class *>(this), slot);
        else
            connect(button, &QPushButton::clicked, this, slot);
    }

private:
    FormDescription m_description;
};

}  // namespace platform::fields
