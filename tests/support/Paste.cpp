/*
 * Pastes text into a widget the way a user would, through synthetic key, mouse, context-menu or
 * drag events, and types text one character at a time. pasteBy first puts the text where its
 * chosen route reads from (the clipboard, the selection or drag data), then sends that route's
 * events to the widget. canPasteBy says whether the platform offers a route, and pasteRoadName
 * names it for test messages.
 */
#include "support/Paste.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

const char *pasteRoadName(PasteRoad road)
{
    switch (road) {
    case PasteRoad::CtrlV: return "Ctrl+V";
    case PasteRoad::ContextMenu: return "the menu's Paste";
    case PasteRoad::Drop: return "a drop";
    case PasteRoad::MiddleButton: return "the middle button";
    }
    // Only for a value outside the enum.
    return "";
}

bool canPasteBy(PasteRoad road)
{
    // Only the middle button needs the selection clipboard, which the platform may lack.
    return road != PasteRoad::MiddleButton || QGuiApplication::clipboard()->supportsSelection();
}

namespace {

// Clicks the Paste item of the menu that is up; false (and the menu closed)
// when there is none or it is greyed.
bool clickPasteItem()
{
    // Null when no popup is up or the popup is not a QMenu.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (QAction *action : menu->actions()) {
        // Ampersands are removed, so a mnemonic such as "&Paste" still matches. The first enabled
        // item whose text begins with Paste is clicked at its centre.
        if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")) && action->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    menu->close();
    return false;
}

}  // namespace

bool pasteBy(PasteRoad road, QWidget *box, const QString &text)
{
    QWidget *surface = box;
    // For scroll areas the viewport receives the mouse, menu and drop events.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
        surface = area->viewport();
    // A point inside the surface, near its right edge at mid-height, where the drop and the middle
    // click land.
    const QPoint end(surface->width() - 2, surface->height() / 2);
    box->setFocus();
    switch (road) {
    case PasteRoad::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return true;
    case PasteRoad::ContextMenu: {
        QGuiApplication::clipboard()->setText(text);
        // A menu that runs to its end inside the event is answered from the
        // timer; one that stays up after it, at once.
        bool clicked = false;
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&clicked] { clicked = clickPasteItem(); });
        // A zero timer fires only when an event loop runs, as a menu's own exec does inside
        // sendEvent. If the timer is still active afterwards, no such loop ran.
        answer.start(0);
        const QPoint at(4, surface->height() / 2);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QApplication::sendEvent(surface, &menu);
        if (answer.isActive()) {
            answer.stop();
            clicked = clickPasteItem();
        }
        return clicked;
    }
    case PasteRoad::Drop: {
        // Enter, move and drop are sent in a real drag's order, with the same data and point. The
        // result is true whether or not the box accepted the drop.
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(end, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &enter);
        QDragMoveEvent move(end, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QDropEvent drop(end, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &drop);
        return true;
    }
    case PasteRoad::MiddleButton:
        // The text goes to the selection, not the clipboard, since the middle button pastes from
        // the selection.
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        QTest::mouseClick(surface, Qt::MiddleButton, {}, end);
        return true;
    }
    return false;
}

void typeCharacters(QWidget *box, const QString &text)
{
    box->setFocus();
    for (const QChar c : text) {
        // The key is unknown and the character is carried as the event's text, so the widget
        // inserts it as typed text without the clipboard or any shortcut.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}
