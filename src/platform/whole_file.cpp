#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wholefile {
namespace {

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool write(const QString& path, const std::function<bool(const Sink&)>& produce) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray pattern = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    bool ok = true;
    const Sink sink = [&](const char* data, qint64 size) {
        if (ok) ok = writeAll(fd, data, size);
        return ok;
    };
    if (!produce(sink)) ok = false;
    // The new file keeps the permissions of the one it replaces, or gets
    // the usual ones of a new file (mkstemp makes it private).
    if (ok) {
        struct stat st {};
        mode_t mode;
        if (::stat(target.constData(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(pattern.constData(), target.constData()) != 0) ok = false;
    if (!ok) {
        ::unlink(pattern.constData());
        return false;
    }
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool write(const QString& path, const QByteArray& data) {
    return write(path, [&](const Sink& sink) { return sink(data.constData(), data.size()); });
}

} // namespace wholefile
