#pragma once
// The vocabulary that turns the class codes of a section into words: the
// names of the eleven characteristics, the labels of their classes, the
// characteristics counted in units, and the width classes built on a base
// width. Rebuilt at each open of an application; nothing here is saved.
#include <QString>
#include <array>
#include <cstdint>

constexpr int kNbCaracteristiques = 11;   // 0 situation, 1..9 distress families, 10 width
constexpr int kNbClasses = 10;            // classes 1..10 of a characteristic
constexpr int kLongueurNomCaracteristique = 26;
constexpr int kLongueurLibelleClasse = 18;
constexpr int kCaracteristiqueLargeur = 10;
constexpr int kNbClassesLargeur = 6;

// Names, blank-padded to 26 characters; a characteristic the chosen set
// leaves out has an empty name.
inline std::array<QString, kNbCaracteristiques> noms_caracteristiques;
// libelles_classes[c][k] names class k (1..10) of characteristic c, the class
// whose code character is the digit k. Index 0 of a row is never used, as
// the program counts classes from 1.
inline std::array<std::array<QString, kNbClasses + 1>, kNbCaracteristiques> libelles_classes;
// 1: the characteristic is counted once per section that has it.
inline std::array<std::uint8_t, kNbCaracteristiques> caracteristiques_unitaires{};
// Base of the width classes, metres; 3.0 after an open, moved by 0.5 m steps.
inline float largeur_base = 3.0f;

// Values of the application's "Département" key that select a preset set.
inline const QString kDepartementQ7 = QStringLiteral("Q7");
inline const QString kDepartementQ7TP = QStringLiteral("Q7TP");

// Fills names, labels of rows 0..9 and the unit flags from the built-in set
// chosen by a "Département" value ("Q7", "Q7TP", anything else: default).
// Row 10 is left empty for libelles_largeurs.
void choisit_jeu_libelles(const QString& departement);

// Reads "Département" from the given section of the opened application's
// configur.ini and fills the tables from the matching set.
void initialise_libelles(const QString& section);

// Text of width class k (1..6) on base b, cut to 18 characters.
QString libelle_largeur(int k, double base);

// Fills row 10 of libelles_classes from largeur_base.
void libelles_largeurs();
