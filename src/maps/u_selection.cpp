/*
 * Builds the item texts of the multiple-query list and turns the chosen indexes into a sorted
 * selection with its summary. resume_selection cuts the label and the name back out of the items
 * by column, so its offsets must follow the layout made by item_classe_multiple.
 */
#include "maps/u_selection.h"

#include <algorithm>

#include "core/u_libelles.h"

QString item_classe_multiple(int c, int k) {
    if (c < 1 || c > 9 || k < 1 || k > 4) return {};
    if (noms_caracteristiques[static_cast<size_t>(c)].isEmpty()) return {};
    if (caracteristiques_unitaires[static_cast<size_t>(c)]) return {};
    const QString libelle = libelles_classes[static_cast<size_t>(c)][static_cast<size_t>(k)];
    if (k > 1 && libelle.isEmpty()) return {};
    // A label of 5 characters gets 2 + 15 blanks, so the name starts at index 22.
    QString item = libelle + QStringLiteral("  ") + QString(std::max<qsizetype>(0, 20 - libelle.size()), QChar(' '));
    item += k == 1 ? noms_caracteristiques[static_cast<size_t>(c)] : QStringLiteral("\"");
    return item;
}

QStringList mise_a_jour_liste(int premier, int dernier) {
    QStringList items;
    // Items outside the range become empty strings instead of being left out, so that an index
    // keeps its meaning.
    for (int c = 1; c <= 9; ++c)
        for (int k = 1; k <= 4; ++k) items << (c >= premier && c <= dernier ? item_classe_multiple(c, k) : QString());
    return items;
}

ResumeSelection resume_selection(const QStringList& items, std::vector<int> choisis, bool et) {
    ResumeSelection r;
    r.selection.fill(kFinSelection);
    std::sort(choisis.begin(), choisis.end());
    choisis.erase(std::unique(choisis.begin(), choisis.end()), choisis.end());
    int n = 0;
    for (int i : choisis) {
        // Ten entries at most leave the eleventh slot to the terminator.
        if (n >= 10) break;
        r.selection[static_cast<size_t>(n++)] = i;
    }
    auto item = [&](int i) { return i >= 0 && i < items.size() ? items[i] : QString(); };
    for (int j = 0; j < n; ++j) {
        const int e = r.selection[static_cast<size_t>(j)];
        const int c = e / 4;
        const bool debut = j == 0 || r.selection[static_cast<size_t>(j - 1)] / 4 != c;
        QString ligne;
        if (debut) {
            // The name is read from the class 1 item, as the other classes carry only a ditto
            // sign.
            ligne = (et ? QStringLiteral("Et ") : QStringLiteral("Ou ")) + item(4 * c).mid(22, 26) + QStringLiteral(" ") +
                    item(e).left(20);
        } else {
            ligne = QString(27, QChar(' ')) + QStringLiteral("ou ") + item(e).left(20);
        }
        if (j == 0) ligne.replace(0, std::min<qsizetype>(2, ligne.size()), QStringLiteral("  ").left(std::min<qsizetype>(2, ligne.size())));
        r.lignes << ligne;
    }
    return r;
}
