/*
 * Turns a port name into a device path: slashed or demo names pass unchanged, bare names get /dev/
 * prepended.
 */
#include "link/DevicePath.h"

namespace vandrel {

QString devicePathForPortName(const QString& portName) {
    if (portName.contains(QLatin1Char('/')) || isDemoPortName(portName)) {
        return portName;
    }
    return QStringLiteral("/dev/") + portName;
}

bool isDemoPortName(const QString& portName) {
    return portName.startsWith(QLatin1String(kDemoPortName), Qt::CaseInsensitive);
}

} // namespace vandrel
