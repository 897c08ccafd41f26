/*
 * Opens a terminal device for exclusive use, puts it in raw mode and moves bytes without blocking.
 * open() goes through the installed opener when there is one, else to openDevice(), which returns
 * a TermiosPort that owns the descriptor. drain() is the polling side: it asks status() first,
 * then reads no more than the count found there. The opener is one variable shared by the whole
 * program, and it has no lock.
 */
#include "platform/serial_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

struct SpeedPair { int baud; speed_t constant; };
// Searched in both directions; a speed or constant that is not listed gives 0.
constexpr SpeedPair kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

class TermiosPort final : public Port {
public:
    // Takes ownership of fd. The counters read here are the baseline, so errors the driver counted
    // before the open are not reported by the first status().
    explicit TermiosPort(int fd) : fd_(fd) { readCounters(base_); }
    ~TermiosPort() override {
        setDtr(false);
        // The flag outlives the descriptor on a line whose other end stays
        // open (a pseudo-terminal): left set, it would refuse every later
        // open of the line by a user who is not root.
        (void)::ioctl(fd_, TIOCNXCL);
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

    bool setLine(const LineSettings& s) override {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return false;
        applyLineSettings(t, s);
        return ::tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    LineStatus status() override {
        LineStatus st;
        pollfd p{fd_, POLLIN, 0};
        // A timeout of 0 makes poll return at once. Hang-up and error flags are reported even
        // though only POLLIN is asked for.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) st.hangUp = true;
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) == 0 && n > 0) st.waiting = n;
        serial_icounter_struct now{};
        if (readCounters(now)) {
            // The driver's counters only accumulate, so an error shows as a difference from the
            // last look: 3 framing errors then 4 sets lineError.
            if (now.frame != base_.frame || now.overrun != base_.overrun || now.parity != base_.parity ||
                now.buf_overrun != base_.buf_overrun || now.brk != base_.brk)
                st.lineError = true;
            // Moving the baseline makes each error show up once; a second call with no new error
            // reports a good line.
            base_ = now;
        }
        return st;
    }

    int read(std::uint8_t* buffer, int max) override {
        if (max <= 0) return 0;
        for (;;) {
            const ssize_t r = ::read(fd_, buffer, static_cast<size_t>(max));
            if (r >= 0) return static_cast<int>(r);
            // A signal cut the call short before any byte was read, so it is tried again.
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            return -1;
        }
    }

    WriteResult write(const std::uint8_t* data, int count) override {
        int done = 0;
        while (done < count) {
            const ssize_t w = ::write(fd_, data + done, static_cast<size_t>(count - done));
            if (w > 0) {
                done += static_cast<int>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            // Bytes taken in earlier turns stay queued: when 6 of 10 went out, the result is Full
            // and the 6 are not reported.
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return WriteResult::Full;
            return WriteResult::Failed;
        }
        return WriteResult::Done;
    }

    void purge() override { ::tcflush(fd_, TCIOFLUSH); }

    void setDtr(bool on) override {
        int bit = TIOCM_DTR;
        // Pseudo-terminals have no modem lines and refuse; that is harmless.
        (void)::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
    }

private:
    bool readCounters(serial_icounter_struct& c) { return ::ioctl(fd_, TIOCGICOUNT, &c) == 0; }

    int fd_;
    serial_icounter_struct base_{};
};

Opener& opener() {
    static Opener o;
    return o;
}

QString describe(int code) {
    switch (code) {
    case ENOENT: return QStringLiteral("port inexistant");
    case EACCES: case EPERM: return QStringLiteral("accès refusé");
    case EBUSY: case EWOULDBLOCK: return QStringLiteral("port déjà utilisé");
    case ENOTTY: return QStringLiteral("ce n'est pas un port série");
    case EIO: case ENXIO: case ENODEV: return QStringLiteral("périphérique absent");
    default: return QString::fromLocal8Bit(std::strerror(code));
    }
}

void fail(OpenError* e, int code) {
    if (e) {
        e->code = code;
        e->text = describe(code);
    }
}

} // namespace

void applyLineSettings(termios& t, const LineSettings& s) {
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // CLOCAL makes the driver ignore the carrier line; CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // CSIZE is a mask of several bits, so the old size must be cleared before CS7 or CS8 is put
    // in.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= s.dataBits == 7 ? CS7 : CS8;
    if (s.parity != Parity::None) {
        t.c_cflag |= PARENB;
        if (s.parity == Parity::Odd) t.c_cflag |= PARODD;
    }
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    // With both at 0 a read returns at once with what is there, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (s.baud != 0) {
        const speed_t c = speedConstantOf(s.baud);
        // An unlisted speed gives 0, which is B0 on Linux and would hang the line up; the present
        // speed is kept instead.
        if (c != 0) {
            ::cfsetispeed(&t, c);
            ::cfsetospeed(&t, c);
        }
    }
}

int baudOf(unsigned speedConstant) {
    for (const auto& p : kSpeeds)
        if (p.constant == speedConstant) return p.baud;
    return 0;
}

unsigned speedConstantOf(int baud) {
    for (const auto& p : kSpeeds)
        if (p.baud == baud) return p.constant;
    return 0;
}

std::unique_ptr<Port> openDevice(const QString& path, OpenError* error) {
    if (path.isEmpty()) {
        fail(error, ENOENT);
        return nullptr;
    }
    const QByteArray native = path.toLocal8Bit();
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting for a carrier.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno);
        return nullptr;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        fail(error, ENOTTY);
        return nullptr;
    }
    // TIOCEXCL keeps other programs out, but not root; the advisory lock is
    // what other serial programs (and a second Orvel) honour in every case.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may change errno.
        const int e = errno;
        ::close(fd);
        fail(error, e == EWOULDBLOCK ? EBUSY : e);
        return nullptr;
    }
    (void)::ioctl(fd, TIOCEXCL);
    auto port = std::make_unique<TermiosPort>(fd);
    // Raw mode at once, keeping the present speed, so that no byte is
    // translated before the caller sets its line.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        // baud stays 0, so setLine() leaves the speed alone; parity, stop bits and size are copied
        // from the present flags. CS7 with PARENB and PARODD set is kept as 7 bits, odd.
        LineSettings keep;
        keep.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? Parity::Odd : Parity::Even) : Parity::None;
        keep.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
        keep.dataBits = (t.c_cflag & CSIZE) == CS7 ? 7 : 8;
        port->setLine(keep);
    }
    return port;
}

Opener installOpener(Opener o) {
    // The old opener is handed back so that the caller can put it back later.
    Opener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

std::unique_ptr<Port> open(const QString& path, OpenError* error) {
    if (opener()) return opener()(path, error);
    return openDevice(path, error);
}

} // namespace serial

namespace serial {

DrainResult drain(Port& port, const std::function<void(const std::uint8_t*, int)>& take) {
    const LineStatus st = port.status();
    if (st.hangUp) return DrainResult::Gone;
    if (st.lineError) return DrainResult::LineError;
    std::uint8_t buffer[256];
    // Fixed at the start, so bytes arriving meanwhile wait for the next call and a busy line
    // cannot hold the loop. With 600 waiting, take() gets 256, 256 and 88 if each read is full.
    int left = st.waiting;
    while (left > 0) {
        const int n = port.read(buffer, left < 256 ? left : 256);
        if (n < 0) return DrainResult::Gone;
        // Fewer bytes were there than counted; without this the loop would spin.
        if (n == 0) break;
        take(buffer, n);
        left -= n;
    }
    return DrainResult::Read;
}

} // namespace serial
