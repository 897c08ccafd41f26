// Program entry: the start-up sequence, the five long-lived windows, and the
// wiring of the main window's entries to the windows of every folder.
#include <QApplication>

#include "app/demarrage.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    demarre_orvel();
    const int code = app.exec();
    arrete_orvel();
    return code;
}
