#pragma once

#include <QString>

// Fills a set of the client's embedded databases with clinic-sized data:
// patients with a realistic spread of names, their visits, companies and
// doctors. Deterministic for a given scale.
struct GeneratorScale {
    int patients = 1000000;
    int visits = 3000000;
    int companies = 500;
    int doctors = 150;
};

// Creates the databases in `dataDir` (schema and seed through the client's
// own layer) and adds the generated rows with the bare SQLite library.
void generateDatabase(const QString &dataDir, const GeneratorScale &scale);

// The common last-name prefixes the benchmarks search for.
const char *const *benchNamePrefixes();
