#pragma once

#include <functional>

class QWidget;

// Typed characters of a box run through a filter before the box sees them:
// the entry windows' capitals, name and allowed-character rules.
namespace platform {

// The character code in, the code to insert out; 0 drops the key.
using KeyFilter = std::function<int(int)>;

// Attaches `filter` to a box (line or multi-line): keys without text
// (arrows, function keys) and shortcuts with Ctrl pass untouched. The
// filter lives as long as the box.
void attachKeyFilter(QWidget *box, KeyFilter filter);

// The upper-case key code; every key comes back (control keys, digits and
// signs unchanged), and a key of the single-byte range stays in it.
int upperCaseKey(int keyCode);

}  // namespace platform
