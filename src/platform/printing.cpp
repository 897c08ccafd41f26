/*
 * Holds one shared busy flag; nested jobs must end in reverse order.
 */
#include "platform/printing.h"

namespace printing {

namespace {
bool g_busy = false;
}

bool busy() { return g_busy; }
void setBusy(bool b) { g_busy = b; }

Job::Job() : previous_(g_busy) { g_busy = true; }
Job::~Job() { g_busy = previous_; }

} // namespace printing
