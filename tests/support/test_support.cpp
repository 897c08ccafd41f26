/*
 * Gives tests raw file access and changes to process-wide state that last only as long as an
 * object. The current folder and the numeric locale are read on construction and put back by the
 * destructor, so nested objects must end in reverse order. Dialogs are answered from a polling
 * timer, which fires inside the event loop of the very call that blocks on the dialog.
 */
#include "support/test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <clocale>
#include <memory>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

Scratch::Scratch() { dir_.setAutoRemove(true); }

QString Scratch::write(const QString& name, const QByteArray& bytes) const {
    const QString p = file(name);
    // Opening a file for writing creates no folders, so "a/b.txt" needs its "a" made first.
    QDir().mkpath(QFileInfo(p).absolutePath());
    writeAll(p, bytes);
    return p;
}

CurrentFolder::CurrentFolder(const QString& folder) : previous_(QDir::currentPath()) {
    ok_ = QDir::setCurrent(folder);
}

CurrentFolder::~CurrentFolder() { QDir::setCurrent(previous_); }

DialogAnswer::DialogAnswer(std::function<bool(QWidget*)> action, int wait_ms) : timer_(new QTimer) {
    // Shared with the lambda, which goes on running after this constructor has returned.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    timer_->setInterval(10);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this, action, since, wait_ms] {
        // An action that returns false, as dialogOf does for another type, leaves the timer
        // polling until wait_ms has passed.
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible() && action(w)) {
            answered_ = true;
            timer_->stop();
            return;
        }
        if (since->elapsed() < wait_ms) return;
        timer_->stop();
        ADD_FAILURE() << "the expected dialog was not shown within " << wait_ms << " ms";
        // Whatever modal dialog is open is closed, so the call that waits on it returns.
        while (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
            // A dialog that refuses to close stays the active one; without this exit the loop
            // would never end.
            if (QApplication::activeModalWidget() == w) break;
        }
    });
    timer_->start();
}

DialogAnswer::~DialogAnswer() { delete timer_; }

void commeAutreUtilisateur(const QString& fichierPrive, const std::function<void()>& f) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(fichierPrive).constData(), 0), 0);
        f();
        return;
    }
    // Done before the identity changes, since nobody may not chmod a file of root.
    ASSERT_EQ(::chmod(QFile::encodeName(fichierPrive).constData(), 0600), 0);
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    // setfsuid reports no error, only the previous id; the invalid -1 changes nothing and so reads
    // back the current one.
    ASSERT_EQ(static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))), kNobody);
    f();
    ::setfsuid(0);
    ::setfsgid(0);
}

LocaleNumerique::LocaleNumerique(std::initializer_list<const char*> noms) {
    // The returned string may be overwritten by the next setlocale, hence the copy in avant_.
    const char* avant = std::setlocale(LC_NUMERIC, nullptr);
    avant_ = avant ? avant : "C";
    for (const char* nom : noms)
        if (std::setlocale(LC_NUMERIC, nom)) {
            active_ = true;
            return;
        }
}

LocaleNumerique::~LocaleNumerique() { std::setlocale(LC_NUMERIC, avant_.c_str()); }

void dateFichier(const QString& path, const QDateTime& when) {
    QFile f(path);
    // ReadWrite keeps the contents, where WriteOnly alone would truncate them.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QString fixture(const QString& name) { return QStringLiteral(ORVEL_FIXTURES) + "/" + name; }
QString sharedData(const QString& name) { return QStringLiteral(ORVEL_SHARED_DATA) + "/" + name; }

} // namespace testsupport
