#pragma once

#include <QString>

class QWidget;

// The ways a user puts text into a box other than by typing it: each goes
// through the events the box gets from the window system.
enum class PasteRoad {
    CtrlV,         // the clipboard, by the keys
    ContextMenu,   // the clipboard, by the Paste item of the box's own menu
    Drop,          // text dragged from elsewhere and dropped on the box
    MiddleButton,  // the X11 selection, by the middle mouse button
};

const char *pasteRoadName(PasteRoad road);

// Whether this display can paste by `road` (the middle button needs a
// selection clipboard, which an X display has and the offscreen one has not).
bool canPasteBy(PasteRoad road);

// Pastes `text` into `box` (a line box, or a multi-line one: its viewport
// takes the mouse, the drop and the menu) by `road`, at the box's caret for
// the keys and the menu, at its end for a drop or a middle click. False when
// the menu had no Paste item to click.
bool pasteBy(PasteRoad road, QWidget *box, const QString &text);

// Types `text` into `box` one character at a time, each as the keyboard (or
// an input method) sends it, whatever character it is, at the caret.
void typeCharacters(QWidget *box, const QString &text);
