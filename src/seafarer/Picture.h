#pragma once

#include <QString>

namespace platform {
class Database;
class Form;
}

namespace seafarer {

// The file the seafarer reports show as the examinee's picture: "Patient.bmp"
// in the user's own picture folder (platform::report::pictureFolder()), never
// in the program folder, so workstations and users do not share it.
QString patientPictureFile();

// Writes the picture stored for a hospital number (Patient_Files.tbdbimage)
// to patientPictureFile(), replacing the file of the examinee before. When
// the patient has no readable picture, or it cannot be read or written, the
// file is removed, so no earlier examinee's photo is ever printed for this
// one. True when the file was written; nothing is shown to the user.
bool ExtractPatientPicture(platform::Database &db, const QString &hospNum);

// The picture is patient data: written readable by the user alone, and
// removed once the reports that show it are closed (and when the
// examination window closes, after a save that wrote it).
void RemovePatientPicture();

// frmPhysicalExamSeamens.ExtractPatientPicture: the picture of the examinee
// whose hospital number page 1 shows.
bool ExtractPatientPicture(platform::Form &physicalExamPage);

}  // namespace seafarer
