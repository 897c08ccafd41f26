#pragma once
// The capture mode of the recording window, chosen from its sheet menu by
// the Tag of the item: 1 GPS and odometer, 2 GPS only, 3 odometer only,
// 4 manual.

// Tags of the capture-mode items.
constexpr int kTagGpsOdometre = 1;
constexpr int kTagGpsSeul = 2;
constexpr int kTagOdometreSeul = 3;
constexpr int kTagManuel = 4;

// Clears the five mode flags (consultation included) and sets the one of
// the tag; the modes without GPS also stop carrying classes over. An
// unknown tag leaves every flag cleared.
void choisit_mode_saisie(int tag);

// A new sheet needs the GPS: only the two GPS modes may create one.
bool nouvelle_feuille_permise();

// Rename, delete and cut in two work on a loaded sheet in the manual mode.
bool operations_feuille_permises();
