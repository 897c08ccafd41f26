#pragma once
// The register of applications: section [INITIALISATION] of Orvel.ini,
// keys "1" to "100", each "title,folder/". The title is also the
// application's section in its configur.ini.
#include <QString>
#include <QStringList>

constexpr int kMaxApplications = 100;
// Characters of a register value that are read back.
constexpr int kLongueurEntree = 128;

struct Tentree_application {
    int cle = 0;       // key 1..100
    QString titre;
    QString dossier;   // as registered, ending with its separator
};

// Registered applications in key order "1".."100" (empty values skipped).
QList<Tentree_application> lit_applications(const QString& ini_produit);

// Empty when the register can be read, or does not exist yet. Otherwise
// the one message for a need of the register that cannot be met: the file,
// why it cannot be read, and `suite`, what is not done. The file itself is
// left as it is.
QString registre_illisible(const QString& ini_produit, const QString& suite);

enum class Resultat_enregistrement {
    Ajoutee, Doublon, SansTitre, Complet, Illisible, Refusee, EcritureImpossible, RegistreIllisible
};

// Registers the application whose configur.ini is `chemin_configur`: reads
// its "titre=" line, refuses a title already registered or one that would
// corrupt the register, takes the first free key and writes the real
// absolute folder. Tells the user through the message service, once for a
// register that cannot be read.
Resultat_enregistrement enregistre_application(const QString& ini_produit, const QString& chemin_configur,
                                               QString* titre = nullptr);
