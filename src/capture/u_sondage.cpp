#include "capture/u_sondage.h"

#include <QStringList>

#include "capture/u_dm5e.h"
#include "capture/u_gps.h"
#include "platform/messages.h"

bool Tsondage_appareils::sonde() {
    if (en_cours_) return false;
    struct Garde {
        bool& drapeau;
        explicit Garde(bool& d) : drapeau(d) { drapeau = true; }
        ~Garde() { drapeau = false; }
    } garde(en_cours_);

    QStringList defauts;
    if (odometre_) {
        odometre_->lit();
        const QString d = odometre_->defaut_a_signaler();
        if (!d.isEmpty()) defauts << d;
    }
    if (gps_) {
        gps_->lit();
        const QString d = gps_->defaut_a_signaler();
        if (!d.isEmpty()) defauts << d;
    }
    // Told after the reads, while en_cours_ still holds the ticks the boxes let through.
    for (const QString& d : defauts) msg::show(msg::Icon::Warning, d);
    return true;
}
