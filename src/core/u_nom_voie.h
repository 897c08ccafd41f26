#pragma once
// A road name as the sheets store it: upper case, Windows-1252 bytes, at
// most 10 of them (the record's field). Every list entry, file name and
// check is made from this form, so that what the user sees, the records
// and the trace files always agree.
#include <QString>
#include <string>

constexpr int kLongueurNomVoie = 10;

// The bytes a record stores for a typed name (upper case, cut to 10 bytes).
std::string nom_voie_enregistre(const QString& saisi);
// The same name as text, for lists, titles and file names.
QString nom_voie(const QString& saisi);
// Refusal of a typed name that the record cannot hold whole; empty when it fits.
QString refus_longueur_voie(const QString& saisi);
