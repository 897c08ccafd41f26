#pragma once
// "Profil en long ..." of the recording window: the altitude profile of the
// sheet in the sheet buffer, modally above the docked zoom map.
void relie_profil();
