#pragma once
// Every message box and confirmation of the program goes through here, so
// that tests can install a responder that answers and records them.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace msg {

enum class Icon { None, Warning, Error, Information, Confirmation };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesAbort };
// Unanswered: the box went away with the window it was raised from before
// anyone answered (the program closing under it); a caller that must not
// take that for a refusal tells it apart.
enum class Answer { Ok, Cancel, Yes, No, Abort, Unanswered };

struct Message {
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    QString text;
    QString caption;                       // empty: the application title
    std::optional<QPoint> position;        // screen position when the program fixes one
};

// A request for one line of text (the classic input box).
struct TextRequest {
    QString caption;
    QString prompt;
    QString value;                          // initial value
};

// A request for a font (the classic font dialog), preset with `font`.
struct FontRequest {
    QFont font;
};

// A request for a colour (the classic colour dialog), preset with `color`.
struct ColorRequest {
    QColor color;
};

class Service {
public:
    virtual ~Service() = default;
    virtual Answer show(const Message& m) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> askText(const TextRequest& r) = 0;
    // nullopt when the user cancels; a service that cannot ask cancels.
    virtual std::optional<QFont> askFont(const FontRequest&) { return std::nullopt; }
    virtual std::optional<QColor> askColor(const ColorRequest&) { return std::nullopt; }
};

// The service in use (the widget service of the program, or a test's).
Service& service();
// Installs a service; returns the previous one. nullptr restores the default,
// which answers Ok/Yes without showing anything (no window system needed).
Service* install(Service* s);

// Shortcuts.
Answer show(Icon icon, const QString& text, Buttons buttons = Buttons::Ok, const QString& caption = {});
inline void warning(const QString& text) { show(Icon::Warning, text); }
inline void error(const QString& text) { show(Icon::Error, text); }
inline void information(const QString& text) { show(Icon::Information, text); }
inline void plain(const QString& text) { show(Icon::None, text); }
// Yes/No confirmation; true on Yes.
bool confirm(const QString& text, Icon icon = Icon::Confirmation);
std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& value = {});
std::optional<QFont> askFont(const QFont& preset);
std::optional<QColor> askColor(const QColor& preset);

// Boxes and requests open at the moment (one opened while another waits
// counts twice).
int boites_ouvertes();
// Runs `suite` once no box is open: at once when none is, else right after
// the last one closes (in the code that opened it, so `suite` should only
// post what it has to do).
void quand_aucune_boite(std::function<void()> suite);

// Where a box of the given frame size opens on the visible part of a screen:
// centred, or at the position the program fixes, moved in so that the whole
// box stays on that part.
QPoint position_boite(const QRect& visible, const QSize& cadre, const std::optional<QPoint>& voulue = std::nullopt);

// A box's text as it is shown: the carriage returns the texts use between
// lines become line breaks.
QString texte_affiche(const QString& texte);

// A test responder: records every message and answers from a script, then
// with the fallback answer. Installs itself for its lifetime.
class Scripted : public Service {
public:
    Scripted();
    ~Scripted() override;
    Answer show(const Message& m) override;
    std::optional<QString> askText(const TextRequest& r) override;
    std::optional<QFont> askFont(const FontRequest& r) override;
    std::optional<QColor> askColor(const ColorRequest& r) override;

    Scripted& answer(Answer a) { answers_.push_back(a); return *this; }
    // Next answer to a text request; nullopt stands for a cancel.
    Scripted& text(const std::optional<QString>& t) { texts_.push_back({t.has_value(), t.value_or(QString())}); return *this; }
    // Next answer to a font or colour request; nullopt stands for a cancel.
    Scripted& font(const std::optional<QFont>& f) { fonts_.push_back(f); return *this; }
    Scripted& color(const std::optional<QColor>& c) { colors_.push_back(c); return *this; }
    void setFallback(Answer a) { fallback_ = a; }

    std::vector<Message> shown;
    std::vector<TextRequest> asked;
    std::vector<FontRequest> fontsAsked;
    std::vector<ColorRequest> colorsAsked;
    QStringList texts() const;
    bool saw(const QString& fragment) const;

private:
    Service* previous_ = nullptr;
    std::vector<Answer> answers_;
    struct Reply { bool given; QString value; };
    std::vector<Reply> texts_;
    std::vector<std::optional<QFont>> fonts_;
    std::vector<std::optional<QColor>> colors_;
    Answer fallback_ = Answer::Ok;
};

} // namespace msg
