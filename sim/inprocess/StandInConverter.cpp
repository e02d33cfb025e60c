/*
 * Runs a ConverterModel on a clock tied to the real one through origin_. hold sets origin_ so that
 * the model resumes where it stopped. catchUp advances the model to the real time plus kTimerGrain
 * before each call looks at it, and untilNextDue tells the port how long to sleep. Every public
 * method takes mutex_, so a port's thread and withModel callers take turns.
 */
#include "sim/inprocess/StandInConverter.h"

#include "sim/model/StateFiles.h"

#include <cstdio>
#include <thread>

namespace vandrel::sim {
namespace {

// Events due within this much of the real time run now: the port's thread wakes by timers of
// whole milliseconds, and waiting for the next one would add up to a millisecond to each answer.
constexpr auto kTimerGrain = std::chrono::milliseconds(1);

StandInConverter::Clock::duration seconds(double s) {
    return std::chrono::duration_cast<StandInConverter::Clock::duration>(
        std::chrono::duration<double>(s));
}

} // namespace

StandInConverter::StandInConverter(DemoPortOptions options)
    : options_(std::move(options)), model_(options_.sim.model) {
    model_.setFaults(options_.sim.faults);
    // Output made while no port holds the converter, such as from the restart at boot, is dropped.
    model_.setOutputHandler([this](std::span<const std::uint8_t> bytes) {
        if (holder_.receive) {
            holder_.receive(bytes);
        }
    });
    if (options_.sim.boot) {
        model_.restart();
    }
}

StandInConverter::~StandInConverter() {
    std::lock_guard lock(mutex_);
    for (const std::string& path :
         saveModelState(model_, options_.sim.saveConfigPath, options_.sim.saveFlashPath)) {
        std::fprintf(stderr, "stand-in converter: cannot write %s\n", path.c_str());
    }
}

StandInConverter::Hold StandInConverter::hold(Holder holder) {
    std::lock_guard lock(mutex_);
    if (held_) {
        return Hold::Busy;
    }
    const Clock::time_point now = Clock::now();
    // The unplug window is fixed once, at the first hold; a port is refused only inside it.
    if (!unplugAt_ && options_.sim.unplugAfter >= 0) {
        unplugAt_ = now + seconds(options_.sim.unplugAfter);
        replugAt_ = *unplugAt_ + seconds(options_.sim.replugAfter);
    }
    if (unplugAt_ && now >= *unplugAt_ && now < *replugAt_) {
        return Hold::Unplugged;
    }
    held_ = true;
    holder_ = std::move(holder);
    // Resumes the model where it stood: with the model at 2 s and the real clock at T, origin_ is
    // T − 2 s, so model time at T reads 2 s.
    origin_ = now - std::chrono::duration_cast<Clock::duration>(model_.now());
    return Hold::Taken;
}

void StandInConverter::release() {
    std::lock_guard lock(mutex_);
    if (held_) {
        // Runs what was due up to now before the clock stops, so it is not left for the next
        // holder.
        catchUp();
    }
    held_ = false;
    holder_ = {};
}

void StandInConverter::setLinkRate(unsigned baudRate) {
    std::lock_guard lock(mutex_);
    if (!options_.lineRate) {
        model_.setLineRate(baudRate);
    }
}

std::optional<StandInConverter::Clock::duration>
StandInConverter::receive(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    catchUp();
    model_.receiveBytes(bytes);
    return untilNextDue();
}

std::optional<StandInConverter::Clock::duration> StandInConverter::runDue() {
    std::lock_guard lock(mutex_);
    catchUp();
    return untilNextDue();
}

bool StandInConverter::drain(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!held_) {
        return true;
    }
    const SimTime carried = model_.link().receivedAllAt();
    const Clock::time_point done =
        origin_ + std::chrono::duration_cast<Clock::duration>(carried) - kTimerGrain;
    // The lock is let go while sleeping so that withModel callers on other threads are not kept
    // waiting.
    lock.unlock();
    std::this_thread::sleep_until(std::min(done, deadline));
    lock.lock();
    catchUp();
    return model_.now() >= carried;
}

std::optional<StandInConverter::Clock::time_point> StandInConverter::unplugTime() const {
    std::lock_guard lock(mutex_);
    return unplugAt_;
}

void StandInConverter::catchUp() {
    if (held_) {
        model_.advanceTo(std::chrono::duration_cast<SimTime>(Clock::now() + kTimerGrain - origin_));
    }
}

std::optional<StandInConverter::Clock::duration> StandInConverter::untilNextDue() const {
    const std::optional<SimTime> due = model_.nextDue();
    if (!due) {
        return std::nullopt;
    }
    // Example: the next event is at 10.0 ms model time and model now plus the grain is 8.5 ms,
    // giving 1.5 ms; an event already passed gives zero.
    const auto wait =
        std::chrono::duration_cast<Clock::duration>(*due) - (Clock::now() + kTimerGrain - origin_);
    return std::max(wait, Clock::duration::zero());
}

} // namespace vandrel::sim
