#pragma once
// Replacing a file whole: the new content goes to a temporary file beside
// it, every write result is checked (a short write followed by an error is
// a failure, which QSaveFile lets through), the data is flushed to disk, and
// only then is the temporary file renamed over the old one. On any failure
// the old file is left as it was and the temporary file removed.
#include <QByteArray>
#include <QString>
#include <functional>

namespace wholefile {

bool write(const QString& path, const QByteArray& data);

// For callers that produce their content in pieces: `produce` gets a sink
// that appends bytes and returns false once a write has failed.
using Sink = std::function<bool(const char* data, qint64 size)>;
bool write(const QString& path, const std::function<bool(const Sink&)>& produce);

} // namespace wholefile
