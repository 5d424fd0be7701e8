#pragma once

#include <QString>
#include <QStringList>

#include "app/ClientFamily.h"
#include "platform/fields/FormCodec.h"

namespace overseas_exams {

// The Taiwan row of the family table.
const app::ClientFamily &taiwan();

// The 69 values of VESTREL..spVes_SavePETaiwan: the examination sheet
// frmPETaiwan (page 0) and its laboratory page frmExamTaiwan (page 1), in
// the columns of the Taiwan record. The same table reads a stored row back.
const platform::fields::FormCodec &taiwanCodec();

// The words the sheet shows for the master file's codes: "M" and "F", and
// the civil statuses "0" to "5"; an empty or unknown code shows nothing.
QString sexWord(const QString &code);
QString civilStatusWord(const QString &code);

// Re-opens a stored Taiwan result from the result inquiry: the key is cell 1
// of its results row, cells 4 to 7 the examiner's name and code and the
// department head's name and code. Shows the sheet modal and returns when
// it has closed.
void LoadTaiwanResult(const QStringList &resultRow);

}  // namespace overseas_exams
