/*
 * Builds a benchmark data set in the directory named on the command line. It reads a patient
 * count, one million when not given, and an optional visit count, then hands both to
 * generateDatabase. It prints the sizes generated and the time taken.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "Generator.h"

// ostrevanic-generate DIR [PATIENTS [VISITS]]
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    // Exit code 2 marks a usage error and 1 a failed generation.
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: ostrevanic-generate DIR [PATIENTS [VISITS]]\n";
        return 2;
    }
    // QString::toInt returns 0 when it fails, so a count that is not a number is read as 0. A
    // missing visit count is passed as -1 for ofPatients to settle.
    const GeneratorScale scale = GeneratorScale::ofPatients(args.size() > 2 ? args.at(2).toInt() : 1000000,
                                                            args.size() > 3 ? args.at(3).toInt() : -1);
    QElapsedTimer timer;
    timer.start();
    try {
        generateDatabase(args.at(1), scale);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "generation failed: " << e.what() << "\n";
        return 1;
    }
    QTextStream(stdout) << "generated " << scale.patients << " patients and " << scale.visits << " visits, " << scale.requests
                        << " registrations and " << scale.examinations << " examinations in "
                        << timer.elapsed() / 1000.0 << " s\n";
    return 0;
}
