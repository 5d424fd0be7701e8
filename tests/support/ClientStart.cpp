#include "support/ClientStart.h"

#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Controls.h"
#include "support/ScriptedMessages.h"

app::frmOstrevanic *startAsUser(platform::Database &db, ScriptedMessages &script, const suite::users::NewUser &user,
                                const QString &password)
{
    suite::users::createUser(db, user, password, password, QStringLiteral("VQ"));
    const QString code = user.employeeCode;
    script.onModal(QStringLiteral("frmLogin"), [code, password](QDialog *d) {
        platform::controls::setText(d, QStringLiteral("txtEmployeeCode"), code);
        platform::controls::setText(d, QStringLiteral("txtPassword"), password);
        platform::controls::click(d, QStringLiteral("cmdOK"));
    });
    return app::startUp();
}
