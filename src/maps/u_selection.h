#pragma once
// The texts of the multiple-query dialog: the items of its list of classes
// by characteristic and the summary of a selection, kept apart from the
// dialog so the per-class export and the tests can build them.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "maps/variables.h"

// Item 4 x (c - 1) + (k - 1) of the list: class label, blanks up to
// character 23, then the characteristic's name for class 1 or a ditto
// sign; empty for an empty label (k > 1), a characteristic without a name
// or one counted in units.
QString item_classe_multiple(int c, int k);
// Items of characteristics premier..dernier (1..9), indexed from characteristic 1.
QStringList mise_a_jour_liste(int premier, int dernier);

struct ResumeSelection {
    std::array<std::int32_t, kTailleSelection> selection{};
    QStringList lignes;
};
// The selection (item indexes in index order, at most 10, then -6) and the
// summary lines of the chosen items.
ResumeSelection resume_selection(const QStringList& items, std::vector<int> choisis, bool et);
