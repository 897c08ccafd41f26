#pragma once
// Small helpers shared by the tests: a scratch folder and raw file access.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace testsupport {

// A fresh folder removed at the end of the test.
class Scratch {
public:
    Scratch();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + "/" + name; }
    // Writes bytes to a file of the folder (creating sub-folders); returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
private:
    QTemporaryDir dir_;
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);
// Path of a file under tests/fixtures.
QString fixture(const QString& name);
// Path of a file under the shared data folder beside the repository.
QString sharedData(const QString& name);

} // namespace testsupport
