/*
 * Creates the shared drawing object, which arrete_orvel releases, and installs the sound service.
 */
#include "app/relie_enregistrement.h"

#include <memory>

#include "core/variables.h"
#include "maps/u_obj_dessin.h"
#include "platform/w_son.h"

void relie_enregistrement() {
    obj_dessin = std::make_shared<Tobj_dessin>();
    son::installe_service_widgets();
}
