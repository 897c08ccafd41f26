#pragma once
class TFenetre_Principale;

// "Schéma Itinéraire" of the main window: the itinerary diagram window,
// maximised and modal, released when it closes.
void relie_schema_itineraire(TFenetre_Principale& f);
