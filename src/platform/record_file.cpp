#include "platform/record_file.h"

#include <QFile>

void RecordFile::assign(const QString& path) {
    // Binding a variable to a name leaves an open file open (the program's
    // own file variables behave so), but its state reads as closed only
    // when nothing is open.
    path_ = path;
    if (!file_) state_ = Closed;
}

bool RecordFile::resetReadOnly(int recordSize) {
    close();
    recordSize_ = recordSize;
    file_ = std::fopen(QFile::encodeName(path_).constData(), "rbe");
    state_ = file_ ? Input : Closed;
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
    const size_t n = std::fread(buffer, static_cast<size_t>(recordSize_), static_cast<size_t>(count), file_);
    return static_cast<std::int64_t>(n);
}
