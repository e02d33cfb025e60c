#include "sim/inprocess/RoutedPortDevice.h"

#include "link/DevicePath.h"
#include "link/QtSerialPortDevice.h"
#include "sim/inprocess/StandInPortDevice.h"

namespace vandrel {

RoutedPortDevice::RoutedPortDevice(sim::StandInPorts& standIns)
    : standIns_(standIns), device_(std::make_unique<QtSerialPortDevice>()) {}

RoutedPortDevice::~RoutedPortDevice() = default;

void RoutedPortDevice::setHandlers(std::function<void()> onReadyRead,
                                   std::function<void()> onGone) {
    // Copies are kept because device_ may be replaced on a later open, and the new device must
    // call the same handlers.
    onReadyRead_ = onReadyRead;
    onGone_ = onGone;
    device_->setHandlers(std::move(onReadyRead), std::move(onGone));
}

PortOpenResult RoutedPortDevice::open(const QString& devicePath) {
    const bool standIn = isDemoPortName(devicePath);
    // The device is replaced only when the kind changes; opening another serial name, or another
    // demo name, reuses the device already there.
    if (standIn != standIn_) {
        device_->close();
        if (standIn) {
            device_ = std::make_unique<sim::StandInPortDevice>(standIns_);
        } else {
            device_ = std::make_unique<QtSerialPortDevice>();
        }
        standIn_ = standIn;
        device_->setHandlers(onReadyRead_, onGone_);
    }
    return device_->open(devicePath);
}

bool RoutedPortDevice::setLineSettings(std::uint32_t baudRate) {
    return device_->setLineSettings(baudRate);
}

void RoutedPortDevice::setDtr(bool on) {
    device_->setDtr(on);
}

void RoutedPortDevice::setRts(bool on) {
    device_->setRts(on);
}

void RoutedPortDevice::clearBuffers(bool output) {
    device_->clearBuffers(output);
}

bool RoutedPortDevice::drainOutput(int timeoutMs) {
    return device_->drainOutput(timeoutMs);
}

void RoutedPortDevice::close() {
    device_->close();
}

bool RoutedPortDevice::isOpen() const {
    return device_->isOpen();
}

std::size_t RoutedPortDevice::write(std::span<const std::uint8_t> bytes) {
    return device_->write(bytes);
}

std::size_t RoutedPortDevice::read(std::span<std::uint8_t> buffer) {
    return device_->read(buffer);
}

PortDeviceFactory routedPortDevices(sim::StandInPorts& standIns) {
    // The factory captures `standIns` by reference, so it must outlive every device it makes.
    return [&standIns] { return std::make_unique<RoutedPortDevice>(standIns); };
}

} // namespace vandrel
