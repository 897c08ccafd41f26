#pragma once
// One tick of the recording's device poll: the odometer and the GPS receiver
// read what waits on their lines, then the faults they recorded are told,
// once each, after both reads. A message box runs its own event loop, so the
// poll timer keeps firing while one is up: a tick that comes while an earlier
// tick is still telling does nothing, and a poll never runs inside another.
class Tcomm_dm5e;
class tcomm_gps;

class Tsondage_appareils {
public:
    // Either device may be absent (nullptr).
    Tsondage_appareils(Tcomm_dm5e* odometre, tcomm_gps* gps) : odometre_(odometre), gps_(gps) {}

    // Polls both devices, then tells their faults. False when the tick was
    // skipped because an earlier one has not finished.
    bool sonde();
    bool en_cours() const { return en_cours_; }

private:
    Tcomm_dm5e* odometre_;
    tcomm_gps* gps_;
    bool en_cours_ = false;
};
