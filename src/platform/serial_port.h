#pragma once
// Serial ports reached through termios, in place of the Windows
// communication calls: open by name, line settings, bytes waiting,
// non-blocking reads and writes, purge of both queues, DTR, and the driver's
// report of line errors and hang-ups. Raw mode: bytes pass unchanged, no
// CR/LF translation, no XON/XOFF. The port is held exclusively.
//
// Port is abstract so that a test can stand a fake port in for what a
// pseudo-terminal cannot produce (framing, overrun and parity errors).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct termios;

namespace serial {

enum class Parity { None, Even, Odd };

struct LineSettings {
    int baud = 0;            // 0: keep the port's present speed
    Parity parity = Parity::None;
    int stopBits = 1;        // 1 or 2
    int dataBits = 8;        // 7 or 8
};

// What the driver reports on the line since the last look.
struct LineStatus {
    bool lineError = false;  // framing, overrun or parity error
    bool hangUp = false;     // device gone (unplugged, other end closed)
    int waiting = 0;         // bytes held in the input queue
};

// Result of a write: every byte queued, the output queue was full (some or
// all bytes were not taken), or the device is gone.
enum class WriteResult { Done, Full, Failed };

class Port {
public:
    virtual ~Port() = default;
    virtual bool setLine(const LineSettings& s) = 0;
    virtual LineStatus status() = 0;
    // Reads at most max bytes that are already waiting; never blocks.
    // Returns the count read, 0 when none, -1 when the device is gone.
    virtual int read(std::uint8_t* buffer, int max) = 0;
    // Queues bytes for sending; never blocks.
    virtual WriteResult write(const std::uint8_t* data, int count) = 0;
    virtual void purge() = 0;          // drops both queues
    virtual void setDtr(bool on) = 0;  // ignored by devices without the line
};

// What a poll of a port found: bytes were handed over (or none waited), the
// line reported an error (the queues must be purged), or the device is gone.
enum class DrainResult { Read, LineError, Gone };

// Hands every byte waiting in the input queue to `take`, in chunks, without
// blocking; stops at a line error or a lost device.
DrainResult drain(Port& port, const std::function<void(const std::uint8_t*, int)>& take);

// The error of the last failed open, in French, for the message boxes.
struct OpenError {
    int code = 0;        // errno
    QString text;
};

// Opens a device path (/dev/ttyUSB0, a pseudo-terminal, ...). nullptr when
// it cannot be opened, is not a terminal, or is held by another program.
std::unique_ptr<Port> openDevice(const QString& path, OpenError* error = nullptr);

// Writes the settings into a termios record in raw mode (the speed only
// when one is given). Pseudo-terminals keep 8 data bits and no parity
// whatever they are told, so this is also what tests check those against.
void applyLineSettings(struct termios& t, const LineSettings& s);

// Speed of a termios speed constant and back; 0 for an unknown one.
int baudOf(unsigned speedConstant);
unsigned speedConstantOf(int baud);

// Tests may replace how device paths are opened (to hand out a fake port);
// an empty opener restores the termios one. Returns the previous opener.
using Opener = std::function<std::unique_ptr<Port>(const QString& path, OpenError* error)>;
Opener installOpener(Opener o);
std::unique_ptr<Port> open(const QString& path, OpenError* error = nullptr);

} // namespace serial
