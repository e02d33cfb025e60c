#pragma once

#include <QString>

namespace vandrel {

// Port names are device paths of up to this many characters (the stable names of USB adapters
// are long).
inline constexpr int kMaxPortNameLength = 255;

// The port of the stand-in converter inside the program; options may follow the colon.
inline constexpr char kDemoPortName[] = "demo:";

// The device path for a port name: a name without a slash is a device under /dev. A demo port's
// name is its own path.
QString devicePathForPortName(const QString& portName);

// True for "demo:" and "demo:OPTIONS" (the prefix in any case).
bool isDemoPortName(const QString& portName);

} // namespace vandrel
