#pragma once
// The beeps through the window system's sound.
namespace son {
void installe_service_widgets();
}
