#pragma once
// The program as it starts, wired, on the demo application written for the
// year 2024 in a folder of the test's own, that year opened; the program
// stopped and the shared capture state put back at the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/variables.h"
#include "core/f_princi.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "maps/u_demo.h"
#include "platform/messages.h"
#include "support/test_support.h"

class ProgrammeDemoOuvert : public ::testing::Test {
protected:
    void SetUp() override {
        ancien_ = QDir::currentPath();
        QDir::setCurrent(dossier_.path());
        ParametresDemo p;
        p.annee = 2024;
        ASSERT_TRUE(ecrit_application_demo(dossier_.file("demo"), p));
        demarre_orvel();
        msg::install(&messages_);
        ouvre();
        ASSERT_EQ(annee_ouverte, "2024");
    }
    void TearDown() override {
        comm_gps = nullptr;
        mode_gps_odometre = mode_gps_seul = mode_odometre_seul = mode_consultation = false;
        mode_manuel = true;
        if (fenetre_principale) fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
        if (feuille_chargee) purge_tampon();
        etat_sortie = 0;
        QDir::setCurrent(ancien_);
    }
    // The demo's year opened (again) as the open dialog opens it.
    void ouvre() { ouvre_annee_choisie(*fenetre_principale, dossier_.file("demo"), kTitreDemo, "2024", 0); }
    // The records of a sheet in the content of a sections file.
    static std::vector<Tsection> feuille(const QByteArray& contenu, const std::string& voie, const std::string& numero) {
        std::vector<Tsection> f;
        for (const Tsection& s : decode_sections(contenu))
            if (std::string(s.voie.view()) == voie && std::string(s.numero_feuille.view()) == numero) f.push_back(s);
        return f;
    }

    testsupport::Scratch dossier_;
    msg::Scripted messages_;
    QString ancien_;
};
