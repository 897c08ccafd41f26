#pragma once
// Wires the zoom map's "N" to the new-application dialog.
#include "core/u_nouvelle_application.h"

class Tfenetre_super_zoom;

// What the zoom map shows: its view, the two background layers and the
// section nodes of the opened year, as the creation takes them.
ContenuNouvelle contenu_zoom(const Tfenetre_super_zoom& z);
// The opened application, as the creation takes it.
SourceNouvelle source_ouverte();

void relie_nouvelle_application();
