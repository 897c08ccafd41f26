#pragma once
// The print preview: the query window's "Aperçu" (and the chart's
// "Aperçu impression", which goes through it) opens it modally over the
// query window with what it copies of the zoom map and the chart.
class TFenetre_Principale;

void relie_impression(TFenetre_Principale& f);
