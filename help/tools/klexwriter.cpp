// klexwriter <content folder> <index file>: indexes the help pages under the content
// folder for the help window's search and writes the index file.
#include "help/tools/LexiconWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: klexwriter <content folder> <index file>\n");
        return 2;
    }
    QString error;
    const QByteArray data = lexicon::lexiconForHelpFolder(arguments[1], error);
    if (data.isEmpty()) {
        std::fprintf(stderr, "klexwriter: %s\n", qPrintable(error));
        return 1;
    }
    QSaveFile out(arguments[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        std::fprintf(stderr, "klexwriter: cannot write %s: %s\n", qPrintable(arguments[2]), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
