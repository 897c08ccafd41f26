#pragma once
// A rectangle of the screen as a picture, and the clipboard that receives
// pictures. Tests install a picture in place of the screen.
#include <QImage>
#include <QRect>

namespace ecran {

class Service {
public:
    virtual ~Service() = default;
    // The screen's pixels in r (screen coordinates); a null image when none.
    virtual QImage capture(const QRect& r) = 0;
};

Service& service();
// Installs a service; returns the previous one. nullptr restores the screen.
Service* install(Service* s);

inline QImage capture(const QRect& r) { return service().capture(r); }

// Puts a picture on the system clipboard.
void vers_presse_papiers(const QImage& image);

} // namespace ecran
