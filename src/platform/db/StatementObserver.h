#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace platform {

// Sees every statement the database layer runs, with its values, before it
// runs; the benchmarks record a search's statements with it to time the
// same ones on the bare engine. None is set in the client.
using StatementObserver = std::function<void(const QString &sql, const QVariantList &params)>;
void setStatementObserver(StatementObserver observer);

}  // namespace platform
