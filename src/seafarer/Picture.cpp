/*
 * Writes the examinee's stored picture to the per-user bitmap the seafarer reports read, and
 * deletes it again. The form overload reads the hospital number from page 1 and passes it, with
 * the current user's connection, to the database overload. That overload first tries to delete the
 * earlier file, then queries the picture, decodes it with QImage and saves it as BMP into a
 * private folder. Every failure returns false.
 */
#include "seafarer/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/start/PrivateFiles.h"
#include "platform/report/Report.h"
#include "suite/CurrentUser.h"

namespace seafarer {

QString patientPictureFile()
{
    return QDir(platform::report::pictureFolder()).filePath(QStringLiteral("Patient.bmp"));
}

namespace {

bool removePicture(const QString &path)
{
    // True when no file is left, either because none was there or because the removal worked; the
    // callers here do not look at the result.
    return !QFile::exists(path) || QFile::remove(path);
}

}  // namespace

void RemovePatientPicture()
{
    removePicture(patientPictureFile());
}

bool ExtractPatientPicture(platform::Database &db, const QString &hospNum)
{
    const QString path = patientPictureFile();
    // The previous examinee's file goes first, whatever happens next.
    removePicture(path);
    // Surrounding blanks are dropped before the lookup, and a blank number makes no query at all.
    const QString key = hospNum.trimmed();
    if (key.isEmpty())
        return false;
    QByteArray bytes;
    try {
        const platform::Recordset rs =
            db.query(QStringLiteral("SELECT Picture FROM Patient_Files.tbdbimage WHERE HospNum = ?"), {key});
        // A missing row and a NULL Picture both count as no picture.
        if (rs.isEmpty() || rs.value(QStringLiteral("Picture")).isNull())
            return false;
        bytes = rs.value(QStringLiteral("Picture")).toByteArray();
    } catch (const std::exception &) {
        return false;
    }
    // Stored pictures come in any common format; the reports read one bitmap.
    const QImage image = QImage::fromData(bytes);
    // A null image means the bytes were empty or in no format Qt can decode.
    if (image.isNull())
        return false;
    if (!platform::makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    return platform::writePrivateFile(
        path, [&image](QIODevice &file, QString *) { return image.save(&file, "BMP"); }, nullptr);
}

bool ExtractPatientPicture(platform::Form &physicalExamPage)
{
    try {
        const QString hospNum = platform::controls::text(&physicalExamPage, QStringLiteral("txtHospNo"));
        return ExtractPatientPicture(suite::currentUser().SQLConnection(), hospNum);
    } catch (const std::exception &) {
        // When the number cannot be read or the connection fails, the earlier examinee's file is
        // still removed.
        removePicture(patientPictureFile());
        return false;
    }
}

}  // namespace seafarer
