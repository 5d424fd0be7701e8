#pragma once

#include <QString>

#include "platform/db/Procedures.h"

// The result searches read the stores of the examination forms, which their
// own subsystems add. Each store registers its lists here, from its own
// procedures file, when the procedures are registered.
namespace server {

// VESTREL..spVes_SearchResult (selector, last name, first name, hospital
// number, control number, account): the body of one selector gets the six
// arguments as sent. Selectors that return patients put the hospital number
// in column 5 after last, first and middle name and control number; those
// that return results of one hospital number put the result's key (IDNum)
// in column 1. A selector nobody registered returns no rows.
void registerSearchResultSelector(const QString &selector, platform::Procedures::Body body);

// Selector '3' lists a company's examinees through its registrations when it
// holds up to this many, else by walking the examinations by name.
constexpr int kCompanyExamineeThreshold = 20000;
// On PostgreSQL, where a look-up of one index entry costs several times
// SQLite's and a set can be hashed once: through the registrations up to
// kCompanyHashedWalkFrom of them; up to kCompanyHashedWalkUpTo the walk by
// name tests each examination against the company's registrations hashed
// once; above it (the walk being short) the walk looks each one up.
constexpr int kCompanyHashedWalkFrom = 5000;
constexpr int kCompanyHashedWalkUpTo = 40000;
// The count of the company's registrations that chooses among those roads
// stops at this bound on the connection's engine.
int companyExamineeCountBound(const platform::Database &db);

// VESTREL..spVes_SearchCompanyResult (selector, company code, last name,
// hospital number): per client company code (the "D2", "QUAY", "S9", "B19",
// "OTHE" of the client inquiry), the store's examinees by last name
// (selector '0': hospital number in column 5) and its stored results of one
// hospital number (selector '1': key in column 1, then remarks in 3,
// examiner name and code in 4 and 5, department head name and code in 6 and
// 7). Both bodies get the four arguments as sent. A company without a
// registered store returns no rows.
struct CompanyResultStore {
    platform::Procedures::Body examinees;
    platform::Procedures::Body results;
};
void registerCompanyResultStore(const QString &companyCode, CompanyResultStore store);

}  // namespace server
