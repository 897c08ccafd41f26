#include "maps/u_plan_dessin.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <sched.h>

void PlanDessin::ajoute(Op op, int marge) {
    op.boite = op.boite.adjusted(-marge, -marge, marge, marge);
    ops_.push_back(op);
}

void PlanDessin::polyligne(const QPoint* points, std::size_t n, TColor couleur, int epaisseur) {
    if (n < 2) return;
    int x1 = points[0].x(), x2 = x1, y1 = points[0].y(), y2 = y1;
    for (std::size_t i = 1; i < n; ++i) {
        x1 = std::min(x1, points[i].x());
        x2 = std::max(x2, points[i].x());
        y1 = std::min(y1, points[i].y());
        y2 = std::max(y2, points[i].y());
    }
    Op op{Genre::Polyligne, static_cast<std::uint32_t>(points_.size()), static_cast<std::uint32_t>(n), {}, couleur, 0,
          epaisseur, QRect(QPoint(x1, y1), QPoint(x2, y2))};
    points_.insert(points_.end(), points, points + n);
    ajoute(op, std::max(epaisseur, 1) + 2);
}

namespace {
QRect boite_de(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}
} // namespace

void PlanDessin::ellipse(int x1, int y1, int x2, int y2, TColor couleur, int epaisseur, TColor brosse) {
    ajoute(Op{Genre::Ellipse, 0, 0, {x1, y1, x2, y2}, couleur, brosse, epaisseur, boite_de(x1, y1, x2, y2)},
           std::max(epaisseur, 1) + 2);
}

void PlanDessin::ligne(QPoint a, QPoint b, TColor couleur) {
    ajoute(Op{Genre::Ligne, 0, 0, {a.x(), a.y(), b.x(), b.y()}, couleur, 0, 1, boite_de(a.x(), a.y(), b.x(), b.y())}, 3);
}

void PlanDessin::corde(const int (&xy)[8], TColor couleur, TColor brosse) {
    // The chord lies within its ellipse's box.
    ajoute(Op{Genre::Corde, 0, 0, {xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7]}, couleur, brosse, 1,
              boite_de(xy[0], xy[1], xy[2], xy[3])},
           3);
}

void PlanDessin::rectangle(int x1, int y1, int x2, int y2, TColor couleur, TColor brosse) {
    ajoute(Op{Genre::Rectangle, 0, 0, {x1, y1, x2, y2}, couleur, brosse, 1, boite_de(x1, y1, x2, y2)}, 3);
}

int PlanDessin::police(const PoliceCanevas& p) {
    polices_.push_back(p);
    return static_cast<int>(polices_.size()) - 1;
}

void PlanDessin::texte(int x, int y, const QString& t, int police, const QRect& boite) {
    textes_.push_back(t);
    ajoute(Op{Genre::Texte, static_cast<std::uint32_t>(textes_.size() - 1), 0, {x, y}, 0, 0, police, boite}, 3);
}

void PlanDessin::polyligne_dans(Canevas& c, const Op& op, const QRect& zone) const {
    const QPoint* p = points_.data() + op.debut;
    const std::size_t n = op.nb;
    // A wide pen paints within its width of each segment, a round join or
    // end within its width of its point. A segment whose rows, grown by the
    // pen's width and some, miss the zone paints nothing in it, nor the join
    // or end at a point it has outside the zone: left out, it leaves every
    // pixel of the zone as it was. The rest is drawn in stretches of
    // segments that reach the zone, each ending at points away from it, so
    // their ends paint nothing in it either. A closed line joins its ends
    // where an open one caps them: such lines are drawn whole.
    const int marge = op.epaisseur + 2;
    const int haut = zone.top() - marge;
    const int bas = zone.bottom() + marge;
    auto touche = [&](std::size_t i) {
        return std::min(p[i].y(), p[i + 1].y()) <= bas && std::max(p[i].y(), p[i + 1].y()) >= haut;
    };
    struct Troncon {
        std::size_t debut, fin; // points debut..fin
    };
    Troncon troncons[64];
    std::size_t nb = 0;
    bool entier = p[0] == p[n - 1];
    for (std::size_t i = 0; !entier && i + 1 < n;) {
        if (!touche(i)) {
            ++i;
            continue;
        }
        const std::size_t debut = i;
        while (i + 1 < n && touche(i)) ++i;
        // Drawn whole when nothing is left out, when a stretch is closed, or
        // past a few dozen stretches.
        entier = (debut == 0 && i == n - 1) || p[debut] == p[i] || nb == std::size(troncons);
        if (!entier) troncons[nb++] = Troncon{debut, i};
    }
    if (entier) {
        c.polyline(p, static_cast<int>(n));
        return;
    }
    for (std::size_t k = 0; k < nb; ++k)
        c.polyline(p + troncons[k].debut, static_cast<int>(troncons[k].fin - troncons[k].debut + 1));
}

void PlanDessin::joue(Canevas& c, const QRect* zone) const {
    const bool vide = c.brush_vide;
    for (const Op& op : ops_) {
        if (zone && !zone->intersects(op.boite)) continue;
        if (op.genre == Genre::Texte) {
            c.police = polices_[static_cast<std::size_t>(op.epaisseur)];
            c.fond_transparent = true;
            c.text_out(op.xy[0], op.xy[1], textes_[op.debut]);
            continue;
        }
        c.pen_couleur = op.couleur;
        c.pen_epaisseur = op.epaisseur;
        switch (op.genre) {
        case Genre::Polyligne:
            if (zone && op.epaisseur > 1) polyligne_dans(c, op, *zone);
            else c.polyline(points_.data() + op.debut, static_cast<int>(op.nb));
            break;
        case Genre::Ligne:
            c.move_to(op.xy[0], op.xy[1]);
            c.line_to(op.xy[2], op.xy[3]);
            break;
        default:
            c.brush_vide = false;
            c.brush_couleur = op.brosse;
            if (op.genre == Genre::Ellipse)
                c.ellipse(op.xy[0], op.xy[1], op.xy[2], op.xy[3]);
            else if (op.genre == Genre::Rectangle)
                c.rectangle(op.xy[0], op.xy[1], op.xy[2], op.xy[3]);
            else
                c.chord(op.xy[0], op.xy[1], op.xy[2], op.xy[3], op.xy[4], op.xy[5], op.xy[6], op.xy[7]);
            c.brush_vide = vide;
            break;
        }
    }
}

void PlanDessin::joue_en_bandes(QImage& image, int bandes) const { joue_en_bandes(image, bandes, {this}); }

void PlanDessin::joue_en_bandes(QImage& image, int bandes, const std::vector<const PlanDessin*>& plans,
                                std::optional<TColor> fond) {
    const int h = image.height();
    const int w = image.width();
    bandes = std::clamp(bandes, 1, std::max(1, h));
    if (bandes == 1 || image.format() != QImage::Format_RGB32) {
        Canevas c(image);
        if (fond) {
            c.brush_vide = false;
            c.brush_couleur = *fond;
            c.fill_rect(0, 0, w, h);
        }
        for (const PlanDessin* p : plans) p->joue(c);
        return;
    }
    // Roads crowd some rows and leave others empty: the bands share the
    // work, not the rows.
    std::vector<std::int64_t> charge(static_cast<std::size_t>(h), 0);
    std::int64_t total = 0;
    for (const PlanDessin* p : plans) {
        for (const Op& op : p->ops_) {
            const std::int64_t poids = (op.genre == Genre::Polyligne ? op.nb : 1) + 8;
            charge[static_cast<std::size_t>(std::clamp(op.boite.center().y(), 0, h - 1))] += poids;
            total += poids;
        }
    }
    std::vector<int> limites{0};
    std::int64_t cumul = 0;
    for (int y = 0; y < h && static_cast<int>(limites.size()) < bandes; ++y) {
        cumul += charge[static_cast<std::size_t>(y)];
        if (cumul * bandes >= total * static_cast<std::int64_t>(limites.size())) limites.push_back(y + 1);
    }
    if (limites.back() < h) limites.push_back(h);
    // Each band paints through a picture object of its own over the same
    // pixels, clipped to its rows; the rows never overlap.
    uchar* base = image.bits();
    const qsizetype ligne = image.bytesPerLine();
    const QRgb couleur_fond = fond ? rgb_de(*fond) : 0;
    en_parallele(limites.size() - 1, [&](std::size_t k) {
        const QRect zone(0, limites[k], w, limites[k + 1] - limites[k]);
        if (fond)
            for (int y = zone.top(); y <= zone.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(base + ligne * y), w, couleur_fond);
        QImage vue(base, w, h, ligne, QImage::Format_RGB32);
        Canevas c(vue);
        c.clip(zone);
        for (const PlanDessin* p : plans) p->joue(c, &zone);
    });
}

int coeurs_disponibles() {
    cpu_set_t ensemble;
    CPU_ZERO(&ensemble);
    if (sched_getaffinity(0, sizeof(ensemble), &ensemble) == 0) return std::max(1, CPU_COUNT(&ensemble));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// The pieces of one call, handed out one at a time to whichever thread
// asks. A piece that throws stops the handing out: the pieces not started
// yet are left out, and the first exception is kept for the caller, who
// gets it once every piece started has ended. An exception must neither
// leave a thread (that ends the program) nor the caller ahead of pieces
// still running on its data.
class Lot {
public:
    Lot(std::size_t n, const std::function<void(std::size_t)>& taches) : n_(n), taches_(taches) {}

    // Runs pieces until none is left.
    void travaille() {
        for (std::size_t k = suivante_++; k < n_ && !arrete_.load(std::memory_order_relaxed); k = suivante_++) {
            try {
                taches_(k);
            } catch (...) {
                std::lock_guard verrou(m_);
                if (!erreur_) erreur_ = std::current_exception();
                arrete_ = true;
            }
        }
    }
    // Once every thread has left travaille(): the first exception, if any.
    void relance() {
        if (erreur_) std::rethrow_exception(erreur_);
    }

private:
    const std::size_t n_;
    const std::function<void(std::size_t)>& taches_;
    std::atomic<std::size_t> suivante_{0};
    std::atomic<bool> arrete_{false};
    std::mutex m_;
    std::exception_ptr erreur_;
};

// Threads kept between drawings: a drawing hands them its pieces and
// wakes them, which on a busy machine gets them running sooner than
// threads started afresh each time.
class Equipe {
public:
    explicit Equipe(std::size_t nb_fils) {
        for (std::size_t i = 0; i < nb_fils; ++i) fils_.emplace_back([this] { boucle(); });
    }
    ~Equipe() {
        {
            std::lock_guard verrou(m_);
            arret_ = true;
        }
        reveil_.notify_all();
        for (std::thread& f : fils_) f.join();
    }
    std::size_t taille() const { return fils_.size(); }

    // Runs the lot's pieces on the team and the calling thread; returns
    // when no thread of the team works on it any more.
    void lance(Lot& lot) {
        {
            std::lock_guard verrou(m_);
            lot_ = &lot;
            ++generation_;
        }
        reveil_.notify_all();
        lot.travaille();
        // Every piece is handed out by now; those on the team's threads end
        // before the lot goes. A thread that wakes later finds no lot.
        std::unique_lock verrou(m_);
        fin_.wait(verrou, [&] { return actifs_ == 0; });
        lot_ = nullptr;
    }

private:
    void boucle() {
        std::uint64_t vue = 0;
        std::unique_lock verrou(m_);
        for (;;) {
            reveil_.wait(verrou, [&] { return arret_ || (generation_ != vue && lot_); });
            if (arret_) return;
            vue = generation_;
            Lot* lot = lot_;
            ++actifs_;
            verrou.unlock();
            lot->travaille();
            verrou.lock();
            if (--actifs_ == 0) fin_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable reveil_, fin_;
    std::vector<std::thread> fils_;
    bool arret_ = false;
    std::uint64_t generation_ = 0;
    Lot* lot_ = nullptr;
    std::size_t actifs_ = 0;
};

// The team serves one drawing at a time; a drawing started meanwhile (or
// from within a piece) gets threads of its own.
std::atomic<bool> equipe_occupee{false};

// Frees the team however its drawing ends.
struct Reservation {
    ~Reservation() { equipe_occupee = false; }
};

} // namespace

void en_parallele(std::size_t n, const std::function<void(std::size_t)>& taches) {
    if (n == 0) return;
    const std::size_t nb_fils = std::min(n, static_cast<std::size_t>(coeurs_disponibles()));
    if (nb_fils <= 1) {
        for (std::size_t k = 0; k < n; ++k) taches(k);
        return;
    }
    Lot lot(n, taches);
    if (!equipe_occupee.exchange(true)) {
        Reservation reservation;
        static Equipe equipe(static_cast<std::size_t>(std::min(coeurs_disponibles(), 16) - 1));
        if (equipe.taille() + 1 >= nb_fils) {
            equipe.lance(lot);
            lot.relance();
            return;
        }
    }
    std::vector<std::thread> fils;
    fils.reserve(nb_fils);
    try {
        for (std::size_t i = 1; i < nb_fils; ++i) fils.emplace_back([&lot] { lot.travaille(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the work.
    }
    lot.travaille();
    for (std::thread& f : fils) f.join();
    lot.relance();
}

int bandes_pour(std::size_t poids, int par_coeur) {
    // Threads pay off only on a big drawing.
    if (poids < 20000) return 1;
    return std::clamp(par_coeur, 1, 4) * std::min(coeurs_disponibles(), 16);
}
