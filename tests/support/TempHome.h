#pragma once
// Points HOME and the XDG folders at a fresh temporary folder for one test, so
// that settings, data and caches never touch the developer's own.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

namespace testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::map<QByteArray, QByteArray> saved_;
};

}
