#pragma once
// The recording's links to the sheet strip, the sheets dialog and the
// odometer; the drawing object and the sound of the program.
void relie_enregistrement();
