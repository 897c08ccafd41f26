#pragma once
// Start-up and shut-down of the program, apart from the event loop so that
// tests can run them.
void demarre_orvel();
void arrete_orvel();
