#pragma once
// The program's beeps: the warning sound that tells the operator the last
// section of a sheet is reached, and the plain beep of a refused click.
// Tests install a counter instead of the sound.
namespace son {

enum class Type { Avertissement, Simple };

class Service {
public:
    virtual ~Service() = default;
    virtual void joue(Type t) = 0;
};

Service& service();
// Installs a service; returns the previous one. nullptr restores the
// default, which is silent until the windows install the real sound.
Service* install(Service* s);

inline void avertissement() { service().joue(Type::Avertissement); }
inline void bip() { service().joue(Type::Simple); }

// Counts the beeps of a test; installs itself for its lifetime.
class Compteur : public Service {
public:
    Compteur() { previous_ = install(this); }
    ~Compteur() override { install(previous_); }
    void joue(Type t) override { (t == Type::Avertissement ? avertissements : simples)++; }
    int avertissements = 0;
    int simples = 0;
private:
    Service* previous_ = nullptr;
};

} // namespace son
