#pragma once
// The map rework: the main window's three "Reprise Cartographie" entries,
// and the automatic rework that a sheet save opens after a GPS capture.
class QString;
class QWidget;
class TFenetre_Principale;

void relie_reprise(TFenetre_Principale& f);
// The rework a sheet save opens after a GPS capture, on the trace just
// written (its file name in levesGPS), shown modally over `parent`.
void ouvre_reprise_automatique(QWidget* parent, const QString& nom_trace);
