#pragma once
// Replacing a file whole: the new content goes to a temporary file beside
// it, every write result is checked (a short write followed by an error is
// a failure, which QSaveFile lets through and then commits), the data is
// flushed to disk, and only then is the temporary file renamed over the old
// one. On any failure the old file is left as it was and the temporary file
// removed. Through a symbolic link, the file it points to is replaced and
// the link stays a link.
#include <QByteArray>
#include <QString>

namespace wholefile {

class Writer {
public:
    Writer() = default;
    explicit Writer(const QString& path) { open(path); }
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Creates the temporary file beside path; false when it cannot.
    bool open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    // False once any write has failed; later writes then do nothing.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    bool ok() const { return fd_ >= 0 && ok_; }
    // Flushes, closes and renames over the target; false (old file kept)
    // when any step failed.
    bool commit();
    // Drops the temporary file; the old file stays.
    void cancel();

private:
    QByteArray target_;
    QByteArray temp_;
    int fd_ = -1;
    bool ok_ = false;
};

bool write(const QString& path, const QByteArray& data);

// Removes the temporary files of `path` (path.tmpXXXXXX) that no living
// writer holds: those a killed program left, which would otherwise pile up
// beside the file, one per kill. Every Writer::open does it for its own
// target.
void removeLeftovers(const QString& path);

} // namespace wholefile
