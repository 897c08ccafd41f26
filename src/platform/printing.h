#pragma once
// Whether a print job is running. The print renderer raises the flag for
// the length of a job; the print dialogs refuse to open meanwhile, since the
// printer's settings must not change under a job that is being spooled.
namespace printing {

bool busy();
void setBusy(bool busy);

// Raises the flag for its lifetime and restores the earlier state after.
class Job {
public:
    Job();
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
private:
    bool previous_;
};

} // namespace printing
