// The power state read from a hand-made power-supply folder.
#include <gtest/gtest.h>

#include "platform/batterie.h"
#include "support/test_support.h"

namespace {

// One case: file paths below the scratch folder with their contents, then the mains flag and
// charge expected. A charge of -1 means no battery was found.
struct CasBatterie {
    const char* nom;
    std::vector<std::pair<const char*, const char*>> fichiers;
    bool secteur;
    int pourcentage;
};

class Batterie : public ::testing::TestWithParam<CasBatterie> {};

TEST_P(Batterie, ReadsMainsAndCharge) {
    testsupport::Scratch s;
    // Each value ends with a line feed, so the reader must cope with "42\n" and still give 42.
    for (const auto& [chemin, contenu] : GetParam().fichiers) s.write(chemin, QByteArray(contenu) + "\n");
    const batterie::Etat e = batterie::lit_etat(s.path());
    EXPECT_EQ(e.sur_secteur, GetParam().secteur);
    EXPECT_EQ(e.pourcentage, GetParam().pourcentage);
}

// An empty folder counts as being on mains. BatterieSeuleEnDecharge has no Mains entry either, yet
// must come out as off mains. The nom field becomes the test name suffix, so it must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cas, Batterie,
    ::testing::Values(CasBatterie{"SansAlimentation", {}, true, -1},
                      CasBatterie{"Debranche", {{"AC/type", "Mains"}, {"AC/online", "0"}, {"BAT0/type", "Battery"}, {"BAT0/capacity", "42"}}, false, 42},
                      CasBatterie{"Branche", {{"AC/type", "Mains"}, {"AC/online", "1"}, {"BAT0/type", "Battery"}, {"BAT0/capacity", "90"}}, true, 90},
                      CasBatterie{"BatterieSeuleEnDecharge", {{"BAT1/type", "Battery"}, {"BAT1/capacity", "7"}, {"BAT1/status", "Discharging"}}, false, 7}),
    [](const auto& i) { return std::string(i.param.nom); });

} // namespace
