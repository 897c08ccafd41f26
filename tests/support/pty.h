#pragma once
// A pseudo-terminal pair for device tests: the program opens the slave by
// its name as it would a serial port; the test plays the device on the
// master. The test keeps its own descriptor on the slave, which shares the
// line with the program's, to read back the line settings and to see how
// many bytes wait for the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << errno;
            return;
        }
        name_ = ::ptsname(master_);
        slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave_ < 0) {
            ADD_FAILURE() << "cannot open " << name_;
            return;
        }
        // A device line starts raw, so that bytes sent before the program
        // sets its line are not translated by the terminal layer.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B38400);
        ::cfsetospeed(&t, B38400);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ~Pty() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    QString name() const { return QString::fromStdString(name_); }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // The device sends bytes.
    void send(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            ASSERT_GT(w, 0) << "write to the device side failed";
            done += static_cast<size_t>(w);
        }
    }
    // Bytes waiting on the program's side of the line.
    int pending() const {
        int n = 0;
        ::ioctl(slave_, FIONREAD, &n);
        return n;
    }
    // Waits until at least n bytes wait for the program (the terminal layer
    // hands them over a moment after the write).
    bool waitPending(int n) const {
        for (int i = 0; i < 100000; ++i) {
            if (pending() >= n) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return false;
    }
    // Sends and waits until the bytes are there to be read.
    void deliver(std::string_view bytes) {
        const int before = pending();
        send(bytes);
        ASSERT_TRUE(waitPending(before + static_cast<int>(bytes.size()))) << "bytes never reached the line";
    }
    // What the program sent, as far as it has arrived within the wait.
    std::string receive(int waitMs = 200) {
        std::string out;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) break;
            char buf[256];
            const ssize_t r = ::read(master_, buf, sizeof buf);
            if (r <= 0) break;
            out.append(buf, static_cast<size_t>(r));
            waitMs = 20;
        }
        return out;
    }
    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    // The device goes away (the master side closes).
    void unplug() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

// A device reached through a link of a fixed name, as socat's link= makes
// it: it can go away (its terminal closed, the link removed) and come back
// under the same name on a new terminal, as a receiver unplugged and
// plugged in again.
class NamedPty {
public:
    explicit NamedPty(const QString& link) : link_(link) { plugBack(); }
    NamedPty(const NamedPty&) = delete;
    NamedPty& operator=(const NamedPty&) = delete;
    ~NamedPty() { QFile::remove(link_); }

    QString name() const { return link_; }
    bool plugged() const { return pty_ != nullptr; }
    // The program's side sees the line hang up; the name leads nowhere.
    void unplug() {
        pty_.reset();
        QFile::remove(link_);
    }
    void plugBack() {
        pty_ = std::make_unique<Pty>();
        QFile::remove(link_);
        EXPECT_TRUE(QFile::link(pty_->name(), link_)) << link_.toStdString();
    }
    // The device's side while it is plugged in.
    Pty& pty() { return *pty_; }
    void send(std::string_view bytes) { pty_->send(bytes); }
    void deliver(std::string_view bytes) { pty_->deliver(bytes); }
    std::string receive(int waitMs = 200) { return pty_->receive(waitMs); }

private:
    QString link_;
    std::unique_ptr<Pty> pty_;
};

} // namespace testsupport
