/*
 * Sends message boxes and input requests to one replaceable service, or to a silent one when none
 * is installed. The free functions make their call inside ouverte(), which counts the boxes open
 * at once; when the outermost one closes, it runs the functions quand_aucune_boite() put aside.
 * Scripted installs itself through the same pointer. The pointer, the count and the queue are
 * plain globals without a lock.
 */
#include "platform/messages.h"

#include <QCoreApplication>

#include <algorithm>

namespace msg {
namespace {

// Without a window system (command-line tools) nothing can be asked: the
// first button's answer is taken.
class Silent : public Service {
public:
    Answer show(const Message& m) override {
        switch (m.buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
        case Buttons::YesAbort: return Answer::Yes;
        default: return Answer::Ok;
        }
    }
    std::optional<QString> askText(const TextRequest&) override { return std::nullopt; }
};

Silent& silent() {
    static Silent s;
    return s;
}

// Not owned; null selects the Silent service, so an installed service must stay alive until
// another takes its place.
Service* current = nullptr;

int ouvertes = 0;
std::vector<std::function<void()>> suites;

// Counts a box while it is open; the waiting suites run once the last one closed.
template <class F>
auto ouverte(F&& f) {
    ++ouvertes;
    struct Fermeture {
        ~Fermeture() { --ouvertes; }
    };
    // The inner lambda ends before the test below, so its guard has already lowered the count when
    // ouvertes is read. The guard also lowers it when f() throws; the waiting suites then stay
    // queued.
    auto r = [&] {
        Fermeture fermeture;
        return f();
    }();
    if (ouvertes == 0 && !suites.empty()) {
        // The queue is emptied before anything runs, so a suite may itself open a box without
        // disturbing the list being walked.
        const std::vector<std::function<void()>> a_lancer = std::move(suites);
        suites.clear();
        for (const auto& s : a_lancer) s();
    }
    return r;
}

} // namespace

int boites_ouvertes() { return ouvertes; }

void quand_aucune_boite(std::function<void()> suite) {
    if (ouvertes == 0) suite();
    else suites.push_back(std::move(suite));
}

Service& service() { return current ? *current : silent(); }

Service* install(Service* s) {
    Service* previous = current;
    current = s;
    return previous;
}

Answer show(Icon icon, const QString& text, Buttons buttons, const QString& caption) {
    Message m;
    m.icon = icon;
    m.buttons = buttons;
    m.text = text;
    m.caption = caption;
    return ouverte([&] { return service().show(m); });
}

bool confirm(const QString& text, Icon icon) { return show(icon, text, Buttons::YesNo) == Answer::Yes; }

std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& value) {
    return ouverte([&] { return service().askText(TextRequest{caption, prompt, value}); });
}

std::optional<QFont> askFont(const QFont& preset) {
    return ouverte([&] { return service().askFont(FontRequest{preset}); });
}
std::optional<QColor> askColor(const QColor& preset) {
    return ouverte([&] { return service().askColor(ColorRequest{preset}); });
}

// A 400 x 200 box wanted at (1800, 1000) on a 1920 x 1080 area starting at (0, 0) is limited to
// 1520 and 880, and opens at (1520, 880).
QPoint position_boite(const QRect& visible, const QSize& cadre, const std::optional<QPoint>& voulue) {
    QPoint p = voulue ? *voulue
                      : QPoint(visible.left() + (visible.width() - cadre.width()) / 2,
                               visible.top() + (visible.height() - cadre.height()) / 2);
    // A box larger than the free part keeps its top-left corner on it.
    p.setX(std::max(visible.left(), std::min(p.x(), visible.left() + visible.width() - cadre.width())));
    p.setY(std::max(visible.top(), std::min(p.y(), visible.top() + visible.height() - cadre.height())));
    return p;
}

QString texte_affiche(const QString& texte) {
    QString t = texte;
    // Pairs go first; otherwise each "\r\n" would end up as two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Nested responders must be destroyed in reverse order, since each destructor puts back the
// service it found.
Scripted::Scripted() { previous_ = install(this); }
Scripted::~Scripted() { install(previous_); }

Answer Scripted::show(const Message& m) {
    shown.push_back(m);
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    }
    // Ok is no button of a Yes/No box, so the default fallback becomes Yes there and confirm()
    // returns true; scripted answers are returned unchanged.
    if (fallback_ == Answer::Ok && m.buttons != Buttons::Ok && m.buttons != Buttons::OkCancel) return Answer::Yes;
    return fallback_;
}

std::optional<QString> Scripted::askText(const TextRequest& r) {
    asked.push_back(r);
    if (texts_.empty()) return std::nullopt;
    // Copied before erase(), which would invalidate a reference to the front.
    const Reply r2 = texts_.front();
    texts_.erase(texts_.begin());
    if (!r2.given) return std::nullopt;
    return r2.value;
}

std::optional<QFont> Scripted::askFont(const FontRequest& r) {
    fontsAsked.push_back(r);
    if (fonts_.empty()) return std::nullopt;
    const std::optional<QFont> f = fonts_.front();
    fonts_.erase(fonts_.begin());
    return f;
}

std::optional<QColor> Scripted::askColor(const ColorRequest& r) {
    colorsAsked.push_back(r);
    if (colors_.empty()) return std::nullopt;
    const std::optional<QColor> c = colors_.front();
    colors_.erase(colors_.begin());
    return c;
}

QStringList Scripted::texts() const {
    QStringList out;
    for (const Message& m : shown) out << m.text;
    return out;
}

bool Scripted::saw(const QString& fragment) const {
    for (const Message& m : shown)
        if (m.text.contains(fragment)) return true;
    return false;
}

} // namespace msg
