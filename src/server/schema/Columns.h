/*
 * Short-hands that each build a platform::ColumnDef from a column name and one ColType, so the
 * schema files can list columns tersely.
 */
#pragma once

#include "platform/db/Schema.h"

// Short-hands for the schema tables.
namespace server::col {

inline platform::ColumnDef text(const char *name, int size = 0)
{
    // The name is read as Latin-1, so column names are expected to be plain ASCII text; a size of
    // 0 is passed when none is given.
    return {QString::fromLatin1(name), platform::ColType::Text, size};
}
// Every type but Text is built from the name and type alone, with no size given.
inline platform::ColumnDef integer(const char *name) { return {QString::fromLatin1(name), platform::ColType::Int}; }
inline platform::ColumnDef bigint(const char *name) { return {QString::fromLatin1(name), platform::ColType::BigInt}; }
inline platform::ColumnDef real(const char *name) { return {QString::fromLatin1(name), platform::ColType::Real}; }
inline platform::ColumnDef money(const char *name) { return {QString::fromLatin1(name), platform::ColType::Money}; }
inline platform::ColumnDef date(const char *name) { return {QString::fromLatin1(name), platform::ColType::Date}; }
inline platform::ColumnDef datetime(const char *name) { return {QString::fromLatin1(name), platform::ColType::DateTime}; }
inline platform::ColumnDef blob(const char *name) { return {QString::fromLatin1(name), platform::ColType::Blob}; }
inline platform::ColumnDef serial(const char *name) { return {QString::fromLatin1(name), platform::ColType::Serial}; }

}  // namespace server::col
