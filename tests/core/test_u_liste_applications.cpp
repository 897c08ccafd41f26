// The register of applications in Orvel.ini and the file scanner.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>

#include "core/u_liste_applications.h"
#include "core/u_scruteur.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::readAll;
using testsupport::Scratch;

namespace {

// An Orvel.ini with the given [INITIALISATION] lines, written as Windows does.
QString ini_produit(const Scratch& s, const QStringList& lignes) {
    // Lines end in CR LF and the text is Latin-1. The second section after the list lets a test
    // see that adding an application leaves the rest of the file alone.
    QByteArray b = "[INITIALISATION]\r\n";
    for (const QString& l : lignes) b += l.toLatin1() + "\r\n";
    b += "[ODOMETRE]\r\nport=1\r\n";
    return s.write("Orvel.ini", b);
}

} // namespace

TEST(Enregistrement, Cas) {
    struct Cas {
        const char* nom;
        QStringList registre;
        QByteArray configur;
        Resultat_enregistrement attendu;
        QString message;   // fragment of the one message shown; empty: none shown
        int cle;           // key written (0: nothing written)
    };
    const QByteArray bon = "[Routes]\r\nannee_saisie=2024\r\ntitre=Routes\r\nlimite_x=1\r\n";
    // The lowest free key is taken, and an emptied key counts as free: with 1, 2 and 4 in use and
    // "3=" left blank, the new entry goes to 3. A duplicate is judged by its title, since the
    // Routes already listed has another folder. A title line counts only when written "titre=" in
    // lower case from the first column, so " titre=" and "Titre=" both give SansTitre.
    const Cas cas[] = {
        {"registre vide", {}, bon, Resultat_enregistrement::Ajoutee, "L'application a été ajoutée", 1},
        {"clé 3 vidée", {"1=A,/a/", "2=B,/b/", "3=", "4=D,/d/"}, bon, Resultat_enregistrement::Ajoutee,
         "L'application a été ajoutée", 3},
        {"clé 2 absente", {"1=A,/a/", "3=C,/c/"}, bon, Resultat_enregistrement::Ajoutee, "a été ajoutée", 2},
        {"doublon", {"1=A,/a/", "5=Routes,/ailleurs/"}, bon, Resultat_enregistrement::Doublon,
         "L'application est déjà mémorisée", 0},
        {"sans titre", {}, "[Routes]\r\n titre=Routes\r\nTitre=Routes\r\n", Resultat_enregistrement::SansTitre, "", 0},
        {"virgule", {}, "titre=Routes, Nord\r\n", Resultat_enregistrement::Refusee, "virgule", 0},
        {"crochet", {}, "titre=Routes]\r\n", Resultat_enregistrement::Refusee, "crochet", 0},
        {"titre vide", {}, "titre=\r\n", Resultat_enregistrement::Refusee, "Titre d'application incorrect", 0},
        {"trop long", {}, "titre=" + QByteArray(120, 'R') + "\r\n", Resultat_enregistrement::Refusee, "trop longs", 0},
    };
    for (const Cas& c : cas) {
        Scratch s;
        const QString ini = ini_produit(s, c.registre);
        const QByteArray avant = readAll(ini);
        const QString configur = s.write("apps/Routes/configur.ini", c.configur);
        msg::Scripted script;
        EXPECT_EQ(enregistre_application(ini, configur), c.attendu) << c.nom;
        // A missing title is told by the result alone, while the other refusals in this table each
        // show one message.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown.empty()) << c.nom;
        } else {
            ASSERT_EQ(script.shown.size(), 1u) << c.nom;
            EXPECT_TRUE(script.saw(c.message)) << c.nom << ": " << script.texts().join("|").toStdString();
        }
        if (c.cle == 0) {
            // A refusal must leave the file identical to the byte, line ends included.
            EXPECT_EQ(readAll(ini), avant) << c.nom;
        } else {
            // Read back through lit_applications, so that writer and reader are shown to agree on
            // the format.
            const auto apps = lit_applications(ini);
            bool vu = false;
            for (const auto& e : apps)
                if (e.cle == c.cle) {
                    vu = true;
                    EXPECT_EQ(e.titre, "Routes") << c.nom;
                    // The folder stored is the one that holds configur.ini, as an absolute path
                    // with a closing slash.
                    EXPECT_EQ(e.dossier, QDir(s.file("apps/Routes")).absolutePath() + "/") << c.nom;
                }
            EXPECT_TRUE(vu) << c.nom;
            // The pattern counts the lines with something after the equals sign. For the emptied
            // key that is 3 out of 4 lines, so 4 applications are expected after the addition.
            EXPECT_EQ(apps.size(), c.registre.filter(QRegularExpression("=.")).size() + 1) << c.nom;
            EXPECT_TRUE(readAll(ini).contains("[ODOMETRE]\r\nport=1")) << c.nom;
        }
    }
}

TEST(Enregistrement, RegistreCompletOuIllisible) {
    Scratch s;
    QStringList pleins;
    // Fills every key from 1 to 100, for example "7=A7,/a7/", which leaves no free place.
    for (int k = 1; k <= 100; ++k) pleins << QString("%1=A%1,/a%1/").arg(k);
    const QString ini = ini_produit(s, pleins);
    const QByteArray avant = readAll(ini);
    const QString configur = s.write("x/configur.ini", "titre=Nouvelle\r\n");
    {
        msg::Scripted script;
        // A full register shows no message of its own, so the caller has to act on the result.
        EXPECT_EQ(enregistre_application(ini, configur), Resultat_enregistrement::Complet);
        EXPECT_TRUE(script.shown.empty());
        EXPECT_EQ(readAll(ini), avant);
    }
    {
        msg::Scripted script;
        // The register is still full here, yet the answer is Illisible: a configur.ini that cannot
        // be read is reported ahead of the lack of room.
        EXPECT_EQ(enregistre_application(ini, s.file("absent/configur.ini")), Resultat_enregistrement::Illisible);
        EXPECT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(readAll(ini), avant);
    }
}

// Registering against an Orvel.ini its user may not read: one message for
// each try, naming the file and the reason, and the file as it was.
TEST(Enregistrement, UnRegistreIllisibleEstDitUneFoisParEssai) {
    Scratch s;
    // Lets other users enter the scratch folder, so that the refusal comes from Orvel.ini itself
    // and not from the way to it.
    ASSERT_EQ(::chmod(QFile::encodeName(s.path()).constData(), 0755), 0);
    const QString ini = ini_produit(s, {"1=A,/a/"});
    const QByteArray avant = readAll(ini);
    const QString configur = s.write("apps/Routes/configur.ini", "titre=Routes\r\n");
    // The second try shows that the message is neither held back once it has been given nor shown
    // twice. Each turn has its own recorder, so the count starts again at zero.
    for (int essai = 1; essai <= 2; ++essai) {
        msg::Scripted script;
        // Starts at the value opposite to the expected one, so a call that did not run could not
        // pass for a success.
        Resultat_enregistrement r = Resultat_enregistrement::Ajoutee;
        testsupport::commeAutreUtilisateur(ini, [&] { r = enregistre_application(ini, configur); });
        EXPECT_EQ(r, Resultat_enregistrement::RegistreIllisible) << essai;
        ASSERT_EQ(script.shown.size(), 1u) << essai << ": " << script.texts().join(" | ").toStdString();
        EXPECT_EQ(script.shown[0].icon, msg::Icon::Error);
        EXPECT_TRUE(script.shown[0].text.startsWith("Le fichier " + ini + ", qui tient la liste des applications, ne "
                                                    "peut pas être lu : accès refusé"))
            << script.shown[0].text.toStdString();
        EXPECT_TRUE(script.shown[0].text.endsWith("L'application n'est pas ajoutée, et le fichier n'est pas modifié."));
        EXPECT_EQ(readAll(ini), avant);
    }
}

TEST(Scruteur, ParcoursEnProfondeur) {
    Scratch s;
    s.write("racine/configur.ini", "titre=R\r\n");
    s.write("racine/b/configur.ini", "titre=B\r\n");
    s.write("racine/a/2024/sections.dat", "");
    // The name is matched without regard to case, but the path is returned as the disk spells it.
    s.write("racine/a/x/CONFIGUR.INI", "titre=AX\r\n");
    s.write("racine/.cache/configur.ini", "titre=cache\r\n");
    s.write("racine/c/autre.ini", "");
    // A link back up the tree must not make the walk loop or list twice.
    QFile::link(s.file("racine"), s.file("racine/c/boucle"));
    // A second way into b: following it would list the same configur.ini twice.
    QFile::link(s.file("racine/b"), s.file("racine/lien_b"));

    tscruteur_fichier scr("configur.ini");
    QStringList dossiers;
    scr.progression = [&](const QString& d) { dossiers << d; };
    QStringList liste;
    scr.scrute_dossier(s.file("racine"), &liste);
    const QString r = QDir(s.file("racine")).absolutePath();
    // A folder's own file comes before those of its sub-folders, and the sub-folders follow in
    // name order. recherche_fichier does the reverse and looks in the sub-folders first.
    EXPECT_EQ(liste, (QStringList{r + "/configur.ini", r + "/a/x/CONFIGUR.INI", r + "/b/configur.ini"}));
    EXPECT_TRUE(scr.trouve());
    // A hidden folder is not even entered, so its name must be missing from the progress reports
    // as well as from the list.
    EXPECT_FALSE(dossiers.join("|").contains(".cache"));
    EXPECT_FALSE(dossiers.join("|").contains("boucle"));

    tscruteur_fichier premier("configur.ini");
    // Without a list the path found is read from resultat(). The folder 2024 comes first and has
    // no match, so the walk must go on to x.
    premier.scrute_dossier(s.file("racine/a"));
    EXPECT_TRUE(premier.trouve());
    EXPECT_EQ(premier.resultat(), r + "/a/x/CONFIGUR.INI");

    tscruteur_fichier rien("configur.ini");
    QStringList vide;
    // The folder c still holds the link to the top of the tree, where configur.ini files exist.
    // Finding nothing here also shows that the link was not followed.
    rien.scrute_dossier(s.file("racine/c"), &vide);
    EXPECT_FALSE(rien.trouve());
    EXPECT_TRUE(vide.isEmpty());
}
