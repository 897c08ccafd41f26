#pragma once
// A file of fixed-size records, with the states of the classic typed file
// variable: bound to a name, then opened for reading. Nothing writes such a
// file in place: every rewrite replaces it whole (whole_file.h), so it is
// only ever read. Read errors are reported by the return values.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <vector>

class RecordFile {
public:
    // States as the program tests them before an open (Output and InOut
    // keep their numbers, though a record file is only ever read).
    enum State : std::uint8_t { Closed = 1, Input = 2, Output = 3, InOut = 4, Unbound = 5 };

    explicit RecordFile(int recordSize = 1) : recordSize_(recordSize) {}
    ~RecordFile() { close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Binds to a file name; closes the variable's state without closing an open file.
    void assign(const QString& path);
    const QString& path() const { return path_; }
    State state() const { return state_; }
    bool isOpen() const { return file_ != nullptr; }
    int recordSize() const { return recordSize_; }

    // Opens an existing file for reading; false when it cannot be opened.
    bool resetReadOnly(int recordSize);
    void close();

    std::int64_t size() const;      // whole records
    std::int64_t position() const;  // record index
    bool seek(std::int64_t record);
    bool eof() const { return position() >= size(); }
    // Reads count records; returns how many were read whole.
    std::int64_t read(void* buffer, std::int64_t count = 1);

private:
    QString path_;
    std::FILE* file_ = nullptr;
    int recordSize_ = 1;
    State state_ = Unbound;
};
