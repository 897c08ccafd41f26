#pragma once
// The hourglass cursor over a long operation. Without a GUI application
// object (command-line tools, logic tests) it does nothing.
#include <QtCore/qnamespace.h>

namespace waitcursor {

class Scope {
public:
    Scope();
    explicit Scope(Qt::CursorShape forme);
    ~Scope();
    // Another shape for the rest of the scope (a cursor that cycles to show
    // that a long step still moves).
    void change(Qt::CursorShape forme);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
private:
    bool active_ = false;
};

} // namespace waitcursor
