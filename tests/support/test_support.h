#pragma once
// Small helpers shared by the tests: a scratch folder and raw file access.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <initializer_list>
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

// Makes a folder the current folder for its lifetime and puts the previous
// one back at the end, so that a test that starts the program in a folder
// never leaves another test there.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    bool ok() const { return ok_; }
private:
    QString previous_;
    bool ok_ = false;
};

// Answers the next modal dialog of type D with `action` once it is shown.
// When no such dialog comes within `wait_ms`, the test fails and every
// modal dialog then open is rejected, so a missing dialog never hangs the
// test. Check answered() once the call that shows the dialog returned.
class DialogAnswer {
public:
    DialogAnswer(std::function<bool(QWidget*)> action, int wait_ms = 5000);
    ~DialogAnswer();
    bool answered() const { return answered_; }
private:
    QTimer* timer_ = nullptr;
    bool answered_ = false;
};
template <class D>
std::function<bool(QWidget*)> dialogOf(std::function<void(D*)> action) {
    return [action](QWidget* w) {
        auto* d = qobject_cast<D*>(w);
        if (!d) return false;
        action(d);
        return true;
    };
}

// Runs `f` with the file-system identity of user nobody on this thread, as a
// program of another user would. The tests run as root, who reads any file
// whatever its permissions; dropping the file-system identity drops that
// override too, so a file only its owner may read (made 0600 here) becomes
// unreadable; the folders leading to it must be open to nobody. Run as
// another user than root, the file is made unreadable to its owner instead.
void commeAutreUtilisateur(const QString& fichierPrive, const std::function<void()>& f);

// The C library's numeric locale set to the first of `noms` installed here,
// as QApplication takes it from a French desk, and the former one put back
// at the end of the object's life. active(): one of them was installed.
class LocaleNumerique {
public:
    LocaleNumerique(std::initializer_list<const char*> noms);
    ~LocaleNumerique();
    LocaleNumerique(const LocaleNumerique&) = delete;
    LocaleNumerique& operator=(const LocaleNumerique&) = delete;
    bool active() const { return active_; }
private:
    std::string avant_;
    bool active_ = false;
};

// Sets the modification date and time of a file.
void dateFichier(const QString& path, const QDateTime& when);

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);
// Path of a file under tests/fixtures.
QString fixture(const QString& name);
// Path of a file under the shared data folder beside the repository.
QString sharedData(const QString& name);

} // namespace testsupport
