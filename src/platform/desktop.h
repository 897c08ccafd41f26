#pragma once
// Opening a document or a link with the user's default program. Tests
// install a recorder in place of the real opener.
#include <QUrl>
#include <functional>

namespace desktop {

using Opener = std::function<bool(const QUrl&)>;

bool openUrl(const QUrl& url);
Opener install(Opener o); // empty restores the real opener

} // namespace desktop
