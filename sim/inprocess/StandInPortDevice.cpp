/*
 * Connects a channel's port calls to a StandInConverter taken from StandInPorts. open finds and
 * holds the converter, write hands bytes to it, and its answers gather in received_ until read
 * takes them. dueTimer_ is armed with the wait that each converter call returns and calls runDue,
 * which advances the converter and raises onReadyRead when bytes wait. unplugTimer_ raises onGone
 * at the converter's unplug time. close stops both timers and releases the converter so another
 * port may hold it.
 */
#include "sim/inprocess/StandInPortDevice.h"

#include "sim/inprocess/StandInPorts.h"

#include <algorithm>
#include <limits>

namespace vandrel::sim {
namespace {

// Rounded up: a wake-up before the event is due would find nothing to do.
std::chrono::milliseconds timerInterval(StandInConverter::Clock::duration wait) {
    // For example, a wait of 1.2 ms arms a 2 ms timer.
    return std::chrono::ceil<std::chrono::milliseconds>(wait);
}

} // namespace

StandInPortDevice::StandInPortDevice(StandInPorts& ports) : ports_(ports) {
    dueTimer_.setSingleShot(true);
    dueTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&dueTimer_, &QTimer::timeout, [this] { runDue(); });
    unplugTimer_.setSingleShot(true);
    unplugTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&unplugTimer_, &QTimer::timeout, [this] { onUnplugged(); });
}

StandInPortDevice::~StandInPortDevice() {
    close();
}

void StandInPortDevice::setHandlers(std::function<void()> onReadyRead,
                                    std::function<void()> onGone) {
    onReadyRead_ = std::move(onReadyRead);
    onGone_ = std::move(onGone);
}

PortOpenResult StandInPortDevice::open(const QString& devicePath) {
    close();
    std::string error;
    std::shared_ptr<StandInConverter> converter =
        ports_.converterFor(devicePath.toStdString(), error);
    if (!converter) {
        return PortOpenResult::NotFound;
    }
    StandInConverter::Holder holder;
    // Called under the converter's lock, so it only stores the bytes for read.
    holder.receive = [this](std::span<const std::uint8_t> bytes) {
        received_.insert(received_.end(), bytes.begin(), bytes.end());
    };
    // From another thread: the converter's next event is looked at again in this one.
    holder.wake = [this] {
        QMetaObject::invokeMethod(
            &dueTimer_, [this] { runDue(); }, Qt::QueuedConnection);
    };
    // On Busy or Unplugged, StandInPorts keeps the converter; only this port drops its reference.
    switch (converter->hold(std::move(holder))) {
    case StandInConverter::Hold::Busy:
        return PortOpenResult::AccessDenied;
    case StandInConverter::Hold::Unplugged:
        return PortOpenResult::NotFound;
    case StandInConverter::Hold::Taken:
        break;
    }
    converter_ = std::move(converter);
    if (const auto unplugAt = converter_->unplugTime()) {
        const auto now = StandInConverter::Clock::now();
        // A time already past arms no timer, since hold has let this port in.
        if (*unplugAt >= now) {
            unplugTimer_.start(timerInterval(*unplugAt - now));
        }
    }
    // Schedules the first wake-up and hands over anything the converter has put out so far.
    runDue();
    return PortOpenResult::Opened;
}

bool StandInPortDevice::setLineSettings(std::uint32_t baudRate) {
    // The rate must fit the converter's unsigned; 0 is refused, and a closed port accepts no rate.
    if (!converter_ || baudRate == 0 || baudRate > std::numeric_limits<unsigned>::max()) {
        return false;
    }
    converter_->setLinkRate(static_cast<unsigned>(baudRate));
    return true;
}

void StandInPortDevice::clearBuffers(bool) {
    // What was written is on the converter's line already; only what it sent can be dropped.
    received_.clear();
    readFrom_ = 0;
}

bool StandInPortDevice::drainOutput(int timeoutMs) {
    if (!converter_) {
        return true;
    }
    // A negative timeout is taken as no wait at all.
    return converter_->drain(StandInConverter::Clock::now() +
                             std::chrono::milliseconds(std::max(timeoutMs, 0)));
}

void StandInPortDevice::close() {
    dueTimer_.stop();
    unplugTimer_.stop();
    if (converter_) {
        // Releasing lets the converter run up to now and stop its clock; unread bytes are dropped
        // below.
        converter_->release();
        converter_.reset();
    }
    received_.clear();
    readFrom_ = 0;
}

std::size_t StandInPortDevice::write(std::span<const std::uint8_t> bytes) {
    if (!converter_) {
        return 0;
    }
    // Every byte is taken at once, since the converter paces the line itself, so the whole span's
    // size is returned.
    wakeAfter(converter_->receive(bytes));
    if (readFrom_ < received_.size()) {
        // Handed over from the event loop, not from inside the writer's call.
        dueTimer_.start(0);
    }
    return bytes.size();
}

std::size_t StandInPortDevice::read(std::span<std::uint8_t> buffer) {
    const std::size_t n = std::min(buffer.size(), received_.size() - readFrom_);
    std::copy_n(received_.begin() + static_cast<std::ptrdiff_t>(readFrom_), n, buffer.begin());
    readFrom_ += n;
    // Once all is read the buffer is emptied, so it does not grow over a session. For example, 10
    // waiting bytes read into a 4-byte buffer leave readFrom_ at 4, then 8, then reset it.
    if (readFrom_ == received_.size()) {
        received_.clear();
        readFrom_ = 0;
    }
    return n;
}

void StandInPortDevice::runDue() {
    if (!converter_) {
        return;
    }
    wakeAfter(converter_->runDue());
    if (readFrom_ < received_.size() && onReadyRead_) {
        onReadyRead_();
    }
}

void StandInPortDevice::wakeAfter(std::optional<StandInConverter::Clock::duration> wait) {
    if (wait) {
        dueTimer_.start(timerInterval(*wait));
    } else {
        dueTimer_.stop();
    }
}

void StandInPortDevice::onUnplugged() {
    if (!converter_) {
        return;
    }
    // A timer may fire a little early; the port goes when the converter says so.
    const auto now = StandInConverter::Clock::now();
    if (const auto unplugAt = converter_->unplugTime(); unplugAt && *unplugAt > now) {
        unplugTimer_.start(timerInterval(*unplugAt - now));
        return;
    }
    // The port is not closed here; what follows is left to onGone_.
    if (onGone_) {
        onGone_();
    }
}

} // namespace vandrel::sim
