#pragma once

#include <functional>

class QWidget;

// Typed characters of a box run through a filter before the box sees them:
// the entry windows' capitals, name and allowed-character rules. What is
// put in otherwise (a paste, a drop, the middle mouse button) obeys the same
// rules, one character at a time, and the box shows what was kept.
namespace platform {

// The character code in, the code to insert out; 0 drops the key.
using KeyFilter = std::function<int(int)>;

// Attaches `filter` to a box (line or multi-line): keys without text
// (arrows, function keys) and shortcuts with Ctrl pass untouched, and text
// put in by a paste, a drop or the middle button is filtered as if typed
// (see attachPasteFilter). The filter lives as long as the box.
void attachKeyFilter(QWidget *box, KeyFilter filter);

// Runs only what a paste, a drop or the middle button puts into the box
// through `filter`, character by character as if each were typed; control
// characters are dropped (a multi-line box keeps its line breaks). Text
// that code writes into the box is left as it is. For a window that filters
// typed keys itself (a key preview) and wants pasted text to follow.
void attachPasteFilter(QWidget *box, KeyFilter filter);

// The upper-case key code; every key comes back (control keys, digits and
// signs unchanged), and a key of the single-byte range stays in it.
int upperCaseKey(int keyCode);

}  // namespace platform
