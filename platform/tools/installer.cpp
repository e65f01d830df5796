// The Mac's Installer as the simulated Mac has it: nothing is installed; each package it
// is asked to open is recorded in the Mac's installer.log as its absolute path, a tab and
// the SHA-256 of its bytes, so a person or a test can see what would have been installed.
#include "platform/SimRoot.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList packages = app.arguments().mid(1);
    if (packages.isEmpty()) {
        QTextStream(stderr) << "usage: Installer PACKAGE...\n";
        return 2;
    }
    const QString root = platform::simRoot();
    QDir().mkpath(root);
    QFile log(QDir(root).filePath(QStringLiteral("installer.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream(stderr) << "Installer: cannot write " << log.fileName() << '\n';
        return 1;
    }
    int status = 0;
    for (const QString& package : packages) {
        QFile file(package);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
            QTextStream(stderr) << "Installer: cannot read " << package << '\n';
            status = 1;
            continue;
        }
        QTextStream(&log) << QFileInfo(package).absoluteFilePath() << '\t' << hash.result().toHex() << '\n';
    }
    return status;
}
