#include "platform/w_messages.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace msg {

Answer WidgetService::show(const Message& m) {
    QMessageBox box;
    switch (m.icon) {
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Confirmation: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setWindowTitle(m.caption.isEmpty() ? QApplication::applicationName() : m.caption);
    box.setText(m.text);
    QPushButton* ok = nullptr; QPushButton* cancel = nullptr; QPushButton* yes = nullptr;
    QPushButton* no = nullptr; QPushButton* abort = nullptr;
    switch (m.buttons) {
    case Buttons::Ok: ok = box.addButton("OK", QMessageBox::AcceptRole); break;
    case Buttons::OkCancel:
        ok = box.addButton("OK", QMessageBox::AcceptRole);
        cancel = box.addButton("Annuler", QMessageBox::RejectRole);
        break;
    case Buttons::YesNo:
        yes = box.addButton("&Oui", QMessageBox::YesRole);
        no = box.addButton("&Non", QMessageBox::NoRole);
        break;
    case Buttons::YesNoCancel:
        yes = box.addButton("&Oui", QMessageBox::YesRole);
        no = box.addButton("&Non", QMessageBox::NoRole);
        cancel = box.addButton("Annuler", QMessageBox::RejectRole);
        break;
    case Buttons::YesAbort:
        yes = box.addButton("&Oui", QMessageBox::YesRole);
        abort = box.addButton("&Abandonner", QMessageBox::RejectRole);
        break;
    }
    if (m.position) box.move(*m.position);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes && yes) return Answer::Yes;
    if (clicked == no && no) return Answer::No;
    if (clicked == abort && abort) return Answer::Abort;
    if (clicked == cancel && cancel) return Answer::Cancel;
    if (clicked == ok && ok) return Answer::Ok;
    // Closed with Escape or the title bar.
    if (no) return Answer::No;
    if (abort) return Answer::Abort;
    if (cancel) return Answer::Cancel;
    return Answer::Ok;
}

std::optional<QString> WidgetService::askText(const TextRequest& r) {
    bool ok = false;
    const QString v = QInputDialog::getText(nullptr, r.caption, r.prompt, QLineEdit::Normal, r.value, &ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<QFont> WidgetService::askFont(const FontRequest& r) {
    bool ok = false;
    // The dialog lists installed families: preset it with the one that
    // actually draws the font (a metric-compatible stand-in, say).
    QFont preset = r.font;
    preset.setFamily(QFontInfo(r.font).family());
    const QFont f = QFontDialog::getFont(&ok, preset, QApplication::activeWindow());
    if (!ok) return std::nullopt;
    return f;
}

std::optional<QColor> WidgetService::askColor(const ColorRequest& r) {
    const QColor c = QColorDialog::getColor(r.color, QApplication::activeWindow());
    if (!c.isValid()) return std::nullopt;
    return c;
}

void installWidgetService() {
    static WidgetService s;
    install(&s);
}

} // namespace msg
