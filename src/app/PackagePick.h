#pragma once

#include <QString>

// The package boxes of the registration windows (the visit's and the
// package registration's): a typed code looked up for the examinee's sex,
// and why a code names no package the examinee may be registered to.
namespace app {

// Why `code` names no package for an examinee of `sex` ("M" or "F"): the
// package is for the other sex, it is no longer in use, or no package has
// that code; one sentence, to which the window adds what to do. Empty when
// the code names a package the examinee may take.
QString packageRefusal(const QString &code, const QString &sex);

struct PackagePick {
    enum Result { Picked, Closed, Refused };
    Result result = Closed;
    QString code, description;  // Picked: the package
    QString refusal;            // Refused: packageRefusal's sentence
};

// The package pick (Enter, "...", a save that finds a code not yet looked
// up): a code of a package the examinee may take is taken at once; one of
// a package for the other sex, or no longer in use, is refused in words,
// and so is a code the pick list has nothing for; otherwise the pick list
// "List Of Packages " opens with the code as its search text (an empty box:
// every package), and closing it without a choice changes nothing.
PackagePick pickPackage(const QString &typed, const QString &sex);

}  // namespace app
