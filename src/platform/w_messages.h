#pragma once
// The message service of the running program: real message boxes.
#include "platform/messages.h"

namespace msg {

class WidgetService : public Service {
public:
    Answer show(const Message& m) override;
    std::optional<QString> askText(const TextRequest& r) override;
    std::optional<QFont> askFont(const FontRequest& r) override;
    std::optional<QColor> askColor(const ColorRequest& r) override;
};

// Installs the widget service for the whole run.
void installWidgetService();

} // namespace msg
