#pragma once
// The drawing object of the sheet diagrams and the sound of the program.
void relie_enregistrement();
