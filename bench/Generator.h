#pragma once

#include <QString>

// Fills a set of the client's embedded databases with clinic-sized data:
// patients with a realistic spread of names, their visits, companies and
// doctors, package registrations with their charge lines, and seafarer
// examinations. Deterministic for a given scale.
struct GeneratorScale {
    int patients = 1000000;
    int visits = 3000000;
    int companies = 500;
    int doctors = 150;
    int requests = 300000;     // package registrations, with three charge lines each
    int examinations = 200000; // stored seafarer examinations

    // The clinic's proportions for a number of patients: three visits, 0.3
    // registrations and 0.2 examinations a patient, so a small set is the
    // large one scaled down and a search can be compared across sizes.
    static GeneratorScale ofPatients(int patients, int visits = -1)
    {
        GeneratorScale s;
        s.patients = patients;
        s.visits = visits < 0 ? patients * 3 : visits;
        s.requests = int(qint64(patients) * 3 / 10);
        s.examinations = patients / 5;
        return s;
    }
};

// Creates the databases in `dataDir` (schema and seed through the client's
// own layer) and adds the generated rows with the bare SQLite library.
void generateDatabase(const QString &dataDir, const GeneratorScale &scale);

// The common last-name prefixes the benchmarks search for.
const char *const *benchNamePrefixes();
