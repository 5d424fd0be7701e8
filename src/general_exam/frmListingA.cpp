/*
 * Constructs the frmListingA platform form as a frameless window titled "List of Patients".
 */
#include "general_exam/frmListingA.h"

namespace general_exam {

frmListingA::frmListingA() : Form(QStringLiteral("frmListingA"))
{
    setWindowTitle(QStringLiteral("List of Patients"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

}  // namespace general_exam
