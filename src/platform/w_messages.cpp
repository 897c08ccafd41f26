#include "platform/w_messages.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <memory>

#include "platform/w_fenetres.h"

namespace msg {
namespace {

// A box of the service: a window of its own kept above the others, placed
// once its size is known (the message box settles it when shown).
template <class Boite>
class Devant : public Boite {
public:
    Devant(QWidget* parent, std::optional<QPoint> voulue) : Boite(parent), voulue_(voulue) {}

protected:
    void showEvent(QShowEvent* e) override {
        Boite::showEvent(e);
        if (e->spontaneous()) return;
        fenetres::devant(this);
        const QScreen* ecran = this->parentWidget() ? this->parentWidget()->screen() : nullptr;
        if (!ecran) ecran = QGuiApplication::primaryScreen();
        if (!ecran) return;
        this->move(position_boite(ecran->availableGeometry(), this->frameGeometry().size(), voulue_));
    }

private:
    std::optional<QPoint> voulue_;
};

// Runs a box of the service and gives back what `lit` reads from it. The
// box's parent may go while it is up (a window freed by a timer): the box
// then goes with it, and counts as cancelled.
template <class Boite, class Lit>
auto execute(std::unique_ptr<Boite> boite, Lit lit) -> decltype(lit(*boite, 0)) {
    QPointer<Boite> garde(boite.get());
    Boite* b = boite.release();
    const int r = b->exec();
    if (!garde) return decltype(lit(*b, 0)){};
    auto valeur = lit(*b, r);
    delete b;
    return valeur;
}

void texte_simple(QWidget* boite) {
    for (QLabel* l : boite->findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

} // namespace

QWidget* fenetre_appelante() {
    // Between two boxes (a question asked twice) the window manager may not
    // have given the focus back yet: the window of the box before still
    // raises the next one while it is shown.
    static QPointer<QWidget> derniere;
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (w) derniere = w;
    else if (derniere && derniere->isVisible()) w = derniere;
    return w;
}

Answer WidgetService::show(const Message& m) {
    auto box = std::make_unique<Devant<QMessageBox>>(fenetre_appelante(), m.position);
    switch (m.icon) {
    case Icon::Warning: box->setIcon(QMessageBox::Warning); break;
    case Icon::Error: box->setIcon(QMessageBox::Critical); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::Confirmation: box->setIcon(QMessageBox::Question); break;
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    }
    box->setWindowTitle(m.caption.isEmpty() ? QApplication::applicationName() : m.caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(texte_affiche(m.text));
    QPushButton* ok = nullptr; QPushButton* cancel = nullptr; QPushButton* yes = nullptr;
    QPushButton* no = nullptr; QPushButton* abort = nullptr;
    switch (m.buttons) {
    case Buttons::Ok: ok = box->addButton("OK", QMessageBox::AcceptRole); break;
    case Buttons::OkCancel:
        ok = box->addButton("OK", QMessageBox::AcceptRole);
        cancel = box->addButton("Annuler", QMessageBox::RejectRole);
        break;
    case Buttons::YesNo:
        yes = box->addButton("&Oui", QMessageBox::YesRole);
        no = box->addButton("&Non", QMessageBox::NoRole);
        break;
    case Buttons::YesNoCancel:
        yes = box->addButton("&Oui", QMessageBox::YesRole);
        no = box->addButton("&Non", QMessageBox::NoRole);
        cancel = box->addButton("Annuler", QMessageBox::RejectRole);
        break;
    case Buttons::YesAbort:
        yes = box->addButton("&Oui", QMessageBox::YesRole);
        abort = box->addButton("&Abandonner", QMessageBox::RejectRole);
        break;
    }
    // Closed with Escape or the title bar: the answer that changes nothing.
    // Gone with its window, nobody answered: Unanswered, which every caller
    // but those that keep data takes as that same answer.
    Answer sans_choix = Answer::Ok;
    if (cancel) sans_choix = Answer::Cancel;
    if (abort) sans_choix = Answer::Abort;
    if (no) sans_choix = Answer::No;
    const std::optional<Answer> a = execute(std::move(box), [&](QMessageBox& b, int) -> std::optional<Answer> {
        QAbstractButton* clicked = b.clickedButton();
        if (clicked == yes && yes) return Answer::Yes;
        if (clicked == no && no) return Answer::No;
        if (clicked == abort && abort) return Answer::Abort;
        if (clicked == cancel && cancel) return Answer::Cancel;
        if (clicked == ok && ok) return Answer::Ok;
        return sans_choix;
    });
    return a.value_or(Answer::Unanswered);
}

std::optional<QString> WidgetService::askText(const TextRequest& r) {
    auto d = std::make_unique<Devant<QInputDialog>>(fenetre_appelante(), std::nullopt);
    d->setWindowTitle(r.caption);
    d->setInputMode(QInputDialog::TextInput);
    d->setLabelText(texte_affiche(r.prompt));
    d->setTextValue(r.value);
    texte_simple(d.get());
    return execute(std::move(d), [](QInputDialog& b, int res) -> std::optional<QString> {
        if (res != QDialog::Accepted) return std::nullopt;
        return b.textValue();
    });
}

std::optional<QFont> WidgetService::askFont(const FontRequest& r) {
    auto d = std::make_unique<Devant<QFontDialog>>(fenetre_appelante(), std::nullopt);
    d->setOption(QFontDialog::DontUseNativeDialog, true);
    // The dialog lists installed families: preset it with the one that
    // actually draws the font (a metric-compatible stand-in, say).
    QFont preset = r.font;
    preset.setFamily(QFontInfo(r.font).family());
    d->setCurrentFont(preset);
    return execute(std::move(d), [](QFontDialog& b, int res) -> std::optional<QFont> {
        if (res != QDialog::Accepted) return std::nullopt;
        return b.selectedFont();
    });
}

std::optional<QColor> WidgetService::askColor(const ColorRequest& r) {
    auto d = std::make_unique<Devant<QColorDialog>>(fenetre_appelante(), std::nullopt);
    d->setOption(QColorDialog::DontUseNativeDialog, true);
    d->setCurrentColor(r.color);
    return execute(std::move(d), [](QColorDialog& b, int res) -> std::optional<QColor> {
        if (res != QDialog::Accepted || !b.selectedColor().isValid()) return std::nullopt;
        return b.selectedColor();
    });
}

void installWidgetService() {
    static WidgetService s;
    install(&s);
}

} // namespace msg
