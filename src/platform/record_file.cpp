#include "platform/record_file.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

void RecordFile::assign(const QString& path) {
    // Binding a variable to a name leaves an open file open (the program's
    // own file variables behave so), but its state reads as closed only
    // when nothing is open.
    path_ = path;
    if (!file_) state_ = Closed;
}

bool RecordFile::reset(int recordSize) {
    close();
    recordSize_ = recordSize;
    const QByteArray p = QFile::encodeName(path_);
    file_ = std::fopen(p.constData(), "r+b");
    if (file_) { state_ = InOut; return true; }
    file_ = std::fopen(p.constData(), "rb");
    if (file_) { state_ = Input; return true; }
    state_ = Closed;
    return false;
}

bool RecordFile::resetReadOnly(int recordSize) {
    close();
    recordSize_ = recordSize;
    file_ = std::fopen(QFile::encodeName(path_).constData(), "rb");
    state_ = file_ ? Input : Closed;
    return file_ != nullptr;
}

bool RecordFile::rewrite(int recordSize) {
    close();
    recordSize_ = recordSize;
    file_ = std::fopen(QFile::encodeName(path_).constData(), "w+b");
    state_ = file_ ? InOut : Closed;
    return file_ != nullptr;
}

void RecordFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (state_ != Unbound) state_ = Closed;
}

std::int64_t RecordFile::size() const {
    if (!file_) return 0;
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end < 0 ? 0 : end / recordSize_;
}

std::int64_t RecordFile::position() const {
    if (!file_) return 0;
    const long here = std::ftell(file_);
    return here < 0 ? 0 : here / recordSize_;
}

bool RecordFile::seek(std::int64_t record) {
    if (!file_ || record < 0) return false;
    return std::fseek(file_, static_cast<long>(record * recordSize_), SEEK_SET) == 0;
}

std::int64_t RecordFile::read(void* buffer, std::int64_t count) {
    if (!file_ || count <= 0) return 0;
    // Switching from writing to reading needs a positioning call.
    std::fseek(file_, 0, SEEK_CUR);
    const size_t n = std::fread(buffer, static_cast<size_t>(recordSize_), static_cast<size_t>(count), file_);
    return static_cast<std::int64_t>(n);
}

bool RecordFile::write(const void* buffer, std::int64_t count) {
    if (!file_ || state_ == Input) return false;
    if (count <= 0) return true;
    std::fseek(file_, 0, SEEK_CUR);
    return std::fwrite(buffer, static_cast<size_t>(recordSize_), static_cast<size_t>(count), file_) ==
           static_cast<size_t>(count);
}

bool RecordFile::flush() {
    if (!file_) return false;
    if (std::fflush(file_) != 0) return false;
    return ::fsync(fileno(file_)) == 0;
}

bool RecordFile::truncate() {
    if (!file_) return false;
    std::fflush(file_);
    return ::ftruncate(fileno(file_), std::ftell(file_)) == 0;
}
