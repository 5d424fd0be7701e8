/*
 * Helpers for tests that run the client. One creates a user and scripts the login so the
 * in-process start-up signs in as that user; the other runs a client program as a separate process
 * with given input and waits for it to end.
 */
#include "support/ClientStart.h"

#include <QProcess>
#include <gtest/gtest.h>

#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Controls.h"
#include "support/ScriptedMessages.h"

app::frmOstrevanic *startAsUser(platform::Database &db, ScriptedMessages &script, const suite::users::NewUser &user,
                                const QString &password)
{
    suite::users::createUser(db, user, password, password, QStringLiteral("VQ"));
    const QString code = user.employeeCode;
    // The handler keeps copies of code and password because it runs later, when frmLogin is shown.
    script.onModal(QStringLiteral("frmLogin"), [code, password](QDialog *d) {
        platform::controls::setText(d, QStringLiteral("txtEmployeeCode"), code);
        platform::controls::setText(d, QStringLiteral("txtPassword"), password);
        platform::controls::click(d, QStringLiteral("cmdOK"));
    });
    return app::startUp();
}

bool runClientToItsEnd(QProcess &p, const QString &program, const QStringList &arguments, const QByteArray &input,
                       int waitMs)
{
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Closing stdin lets a client that reads its input to the end finish; if the wait runs out,
    // the process is killed.
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(waitMs);
    EXPECT_TRUE(ended) << "the client did not end by itself";
    if (!ended)
        p.kill();
    return ended;
}
