#pragma once
// Serial-port names. Settings and dialogs name ports the Windows way,
// "COM3" or "\\.\COM12". On this machine a name is resolved in two steps:
//   1. a key "COMn" of the section [PORTS] of the given INI file holds a
//      device path (COM3=/dev/ttyUSB1), used as it stands;
//   2. otherwise "COMn" is the n-th serial device of the machine in a stable
//      order: the links of /dev/serial/by-id sorted by name, then ttyUSB*,
//      ttyACM* and ttyS* by number, a device reached twice counted once.
#include <QString>
#include <QStringList>

namespace portnames {

// The port number of "COM3", "com3" or "\\.\COM12"; 0 when the text is not
// a port name.
int comNumber(const QString& name);

// The serial devices of the machine in the order above. devRoot stands for
// "/dev" (tests give a folder of their own).
QStringList serialDevices(const QString& devRoot = QStringLiteral("/dev"));

// The device path of a port name; empty when there is none.
QString resolve(const QString& name, const QString& iniFile,
                const QString& devRoot = QStringLiteral("/dev"));

} // namespace portnames
