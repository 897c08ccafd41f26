#pragma once
// The hourglass cursor over a long operation. Without a GUI application
// object (command-line tools, logic tests) it does nothing.
namespace waitcursor {

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
private:
    bool active_ = false;
};

} // namespace waitcursor
