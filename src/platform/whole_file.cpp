#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wholefile {

namespace {

// The file a path names once its symbolic links are followed: writing
// through a link writes what it points to and leaves the link in place. A
// link that points nowhere yet names the file to create. Empty for a loop.
QByteArray cible(const QByteArray& chemin) {
    QByteArray p = chemin;
    for (int sauts = 0; sauts < 40; ++sauts) {
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        QByteArray lien(static_cast<qsizetype>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(p.constData(), lien.data(), static_cast<size_t>(lien.size()));
        if (n <= 0 || n >= lien.size()) return {};
        lien.truncate(n);
        if (!lien.startsWith('/')) {
            const qsizetype barre = p.lastIndexOf('/');
            lien.prepend(barre < 0 ? QByteArray() : p.left(barre + 1));
        }
        p = lien;
    }
    return {};
}

} // namespace

// Each writer holds a lock on its temporary file for its whole life; one whose
// lock can be taken belongs to a writer that ended without committing or
// cancelling (a killed program).
void removeLeftovers(const QString& target) {
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QStringLiteral(".tmp");
    const QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) continue;
        bool suffix = true;
        for (qsizetype i = prefix.size(); i < name.size(); ++i)
            suffix = suffix && name[i].isLetterOrNumber() && name[i].unicode() < 128;
        if (!suffix) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.constData());
        ::close(fd);
    }
}

Writer::~Writer() { cancel(); }

bool Writer::open(const QString& path) {
    cancel();
    target_ = cible(QFile::encodeName(path));
    if (target_.isEmpty()) return false;
    removeLeftovers(QFile::decodeName(target_));
    temp_ = target_ + ".tmpXXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    ok_ = fd_ >= 0;
    if (!ok_) return false;
    // Marks the file as this writer's while it lives (see removeLeftovers).
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // The new file keeps the permissions of the one it replaces, or gets the
    // usual ones of a new file (mkstemp makes it private).
    struct stat st {};
    mode_t mode;
    if (::stat(target_.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    return true;
}

bool Writer::write(const char* data, qint64 size) {
    if (fd_ < 0 || !ok_) return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok_ = false;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool Writer::commit() {
    if (fd_ < 0) return false;
    bool good = ok_ && ::fsync(fd_) == 0;
    if (::close(fd_) != 0) good = false;
    fd_ = -1;
    if (good && ::rename(temp_.constData(), target_.constData()) != 0) good = false;
    if (!good) {
        ::unlink(temp_.constData());
        return false;
    }
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(target_)).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void Writer::cancel() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.constData());
    fd_ = -1;
    ok_ = false;
}

bool write(const QString& path, const QByteArray& data) {
    Writer w(path);
    return w.write(data) && w.commit();
}

} // namespace wholefile
