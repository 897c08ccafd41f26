/*
 * Keeps a pointer to the current sound service, never null; installed services stay owned by their
 * callers.
 */
#include "platform/son.h"

namespace son {
namespace {
class Silence : public Service {
public:
    void joue(Type) override {}
};
Silence silence;
Service* courant = &silence;
} // namespace

Service& service() { return *courant; }

Service* install(Service* s) {
    Service* avant = courant;
    courant = s ? s : &silence;
    return avant;
}

} // namespace son
