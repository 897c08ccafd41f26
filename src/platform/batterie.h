#pragma once
// Power state of the machine: whether it runs on its battery and the charge
// left, read from the kernel's power-supply class.
#include <QString>
#include <optional>

namespace batterie {

struct Etat {
    bool sur_secteur = true;     // false: running on the battery
    int pourcentage = -1;        // charge left, -1 when unknown
};

// Reads the power supplies under `racine` (normally /sys/class/power_supply).
// A machine without any battery is on mains.
Etat lit_etat(const QString& racine = QStringLiteral("/sys/class/power_supply"));

} // namespace batterie
