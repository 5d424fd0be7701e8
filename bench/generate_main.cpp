#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "Generator.h"

// ostrevanic-generate DIR [PATIENTS [VISITS]]
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: ostrevanic-generate DIR [PATIENTS [VISITS]]\n";
        return 2;
    }
    GeneratorScale scale;
    if (args.size() > 2)
        scale.patients = args.at(2).toInt();
    if (args.size() > 3)
        scale.visits = args.at(3).toInt();
    QElapsedTimer timer;
    timer.start();
    try {
        generateDatabase(args.at(1), scale);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "generation failed: " << e.what() << "\n";
        return 1;
    }
    QTextStream(stdout) << "generated " << scale.patients << " patients and " << scale.visits << " visits in "
                        << timer.elapsed() / 1000.0 << " s\n";
    return 0;
}
