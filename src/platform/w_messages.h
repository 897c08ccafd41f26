#pragma once
// The message service of the running program: real message boxes.
#include "platform/messages.h"

class QWidget;

namespace msg {

// Every box opens in front: over the window that raised it (its parent, so
// the window manager keeps it there) and over the program's stay-on-top
// windows (the box is one itself while it is up), centred on the screen's
// part that panels leave free. Its texts are shown as they are, never read as
// markup: they often carry names and paths read from disks.
class WidgetService : public Service {
public:
    Answer show(const Message& m) override;
    std::optional<QString> askText(const TextRequest& r) override;
    std::optional<QFont> askFont(const FontRequest& r) override;
    std::optional<QColor> askColor(const ColorRequest& r) override;
};

// The window a box is raised from: the modal dialog in use, else the active
// window, else the window the box before was raised from while it is shown;
// none when the program has no window in front.
QWidget* fenetre_appelante();

// Installs the widget service for the whole run.
void installWidgetService();

} // namespace msg
