#pragma once
// The sections file of the opened year and the sheet buffer: opening and
// closing a sections file variable (the sheet window's, the consultation's), the road list rebuilt from it, the
// repair of impossible widths, and the allocation and release of the sheet
// being edited.
#include <QString>
#include <cstdint>

#include "core/u_section.h"
#include "platform/record_file.h"

// Sheet buffer. Allocates room for kCapaciteFeuille records, all bytes zero,
// after releasing a sheet still loaded; nb_sections becomes `nombre` and
// feuille_chargee true. A count past the capacity is refused with a message
// and leaves the buffer as it was.
bool alloue_feuille_sections(std::int32_t nombre);
// Releases the buffer; feuille_chargee becomes false and nb_sections 0.
void purge_tampon();
// Record i (1-based, as the program counts) of the sheet buffer; throws
// std::out_of_range outside the buffer's capacity.
Tsection& section_feuille(std::int32_t i);

// Binds `fichier` to the year's sections.dat and opens it for reading
// ("erreur 88 d_FEUILL" when it was left open): every change rewrites the
// file whole, nothing writes it in place. A failed open is not reported
// here; readers find the file closed.
bool ouvre_fichier_sections(RecordFile& fichier);
// Writes the road list: one line (raw Windows-1252 bytes, CR LF) for each
// run of equal road names of the open `fichier`, in file order. The list is
// replaced whole or not at all; a read error of the sections file is
// reported and leaves the old list in place.
bool reconstruit_fichvoie(RecordFile& fichier, const QString& chemin_fichvoie);
// The same from the sections file at `chemin_sections`, opened for reading
// on its own.
bool reconstruit_fichvoie(const QString& chemin_sections, const QString& chemin_fichvoie);
// Rebuilds the year's fichvoie.dat from `fichier`, then closes it.
void ferme_fichier_sections(RecordFile& fichier);

// The backup slot of the next rewrite among temposec.ba1..5 of a year
// folder: the first missing one, else the one modified longest ago.
QString emplacement_sauvegarde(const QString& dossier_annee);
// Copies sections.dat to its backup slot (see emplacement_sauvegarde) and
// checks the copy's size; the copy is left the newest of the five. Returns
// the copy's path, or an empty string when the copy failed (nothing may
// then be rewritten).
QString copie_sauvegarde_sections(const QString& chemin_sections);
// A sections file that ends with part of a record loses those bytes when it
// is rewritten. Says so, naming the backup slot that will keep them, and
// asks whether to go on; true when the file holds whole records only or the
// user goes on. Asked before the rewrite touches anything.
bool accepte_fin_partielle(const QString& chemin_sections);

// Sets to 0 every width of the sections file that is below 0, above 100 or
// not a number; every other byte of the file stays as it was, and a file
// with nothing to repair is not rewritten. A file that cannot be opened for
// reading and writing is left alone without a message. Returns the number
// of records repaired, or -1 after a reported read or write error.
int efface_mauvaises_largeurs(const QString& chemin_sections);
