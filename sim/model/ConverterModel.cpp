/*
 * Models the converter's side of the protocol. The link delivers each assembled frame to onFrame,
 * which checks it, counts it and hands it to handle; every answer goes through send, which either
 * puts the sealed frame on the line or, while holdBack_ is set, keeps it in a withheld list. The
 * restart sequence is a chain of scheduler callbacks. enterPhase bumps phaseToken_, so any
 * callback captured under an earlier phase returns without acting. Monitor text is a callback that
 * schedules itself again and is guarded the same way by monitorToken_ and monitorOn_.
 */
#include "sim/model/ConverterModel.h"

#include <cstdio>

namespace vandrel::sim {

// config_, flash_ and the firmware fields read settings_ after it has been moved in, and link_
// uses scheduler_; both work only because settings_ and scheduler_ are declared before them in the
// class.
ConverterModel::ConverterModel(ModelSettings settings)
    : settings_(std::move(settings)),
      link_(scheduler_, [this](const ProtocolFrame& frame) { onFrame(frame); }),
      config_(settings_.config), flash_(settings_.flash),
      firmwareVersion_(settings_.firmwareVersion), firmwareMissing_(settings_.firmwareMissing) {}

void ConverterModel::setFaults(const FaultSettings& faults) {
    faults_ = faults;
    link_.setFaults(faults.line);
    // refusalsLeft_ is rebuilt index for index with faults.refusals, so every call restarts each
    // refusal's count from its full `times`.
    refusalsLeft_.clear();
    for (const Refusal& refusal : faults.refusals) {
        refusalsLeft_.push_back(refusal.times);
    }
}

// Only the rate changes; the rest of faults_.line is passed on again unchanged, and the refusal
// counts are left as they are.
void ConverterModel::setLineRate(unsigned baudRate) {
    faults_.line.baudRate = baudRate;
    link_.setFaults(faults_.line);
}

void ConverterModel::onFrame(const ProtocolFrame& frame) {
    // A real converter stays silent on a damaged frame; the utility's timer covers it.
    if (!frameHasKnownType(frame) || !frameVerify(frame)) {
        ++badFrames_;
        return;
    }
    const RequestKind kind = classifyRequest(frame);
    // Only frames that pass both checks are counted per kind; damaged or unknown ones are counted
    // only in badFrames_.
    ++received_[static_cast<std::size_t>(kind)];
    handle(kind, frame);
}

// Entries are checked in list order and the first one of this kind that still applies sends its
// status. A `times` of 0 refuses every request of the kind. Otherwise the entry refuses the first
// `times` requests: with times = 2, the first two are refused and the third falls through to later
// entries, or the request is not refused.
bool ConverterModel::refused(RequestKind kind) {
    for (std::size_t i = 0; i < faults_.refusals.size(); ++i) {
        const Refusal& refusal = faults_.refusals[i];
        if (refusal.kind != kind) {
            continue;
        }
        if (refusal.times == 0) {
            sendStatus(refusal.status);
            return true;
        }
        if (refusalsLeft_[i] > 0) {
            --refusalsLeft_[i];
            sendStatus(refusal.status);
            return true;
        }
    }
    return false;
}

void ConverterModel::send(std::uint8_t type, std::initializer_list<Field> fields) {
    FramePtr frame = frameCreate(type);
    for (const Field& field : fields) {
        frameAddField(*frame, field.tag, static_cast<std::uint8_t>(field.value.size()),
                      field.value.data());
    }
    frameSeal(*frame);
    // While a late answer is being handled, the frame is copied into that request kind's withheld
    // list instead of being sent.
    if (holdBack_) {
        holdBack_->push_back(*frame);
        return;
    }
    link_.sendFrame(*frame);
}

void ConverterModel::sendStatus(std::uint8_t statusByte) {
    // A negative answer is a 0xA3 frame carrying the status in a single one-byte field.
    send(0xA3, {{0x71, std::span<const std::uint8_t>(&statusByte, 1)}});
}

void ConverterModel::enterPhase(Phase phase) {
    phase_ = phase;
    ++phaseToken_; // whatever the previous phase had scheduled no longer applies
}

// Restart sequence: "Restart loader", its acknowledgement, the partition report, "Restart
// code" and its acknowledgement. Each event goes out again until it is acknowledged, a few
// times, and then the converter goes on regardless, as a device would. A loader that waits for
// firmware says so in its event and stays; an application that restarts by itself skips the
// loader and sends only "Restart code".

void ConverterModel::beginRestart(std::uint8_t code, SimTime delay, RestartHow how) {
    enterPhase(Phase::Booting);
    restartCode_ = code;
    // Whether the loader waits is decided once per restart, so a later setFirmwareMissing affects
    // only the next restart.
    loaderWaits_ = firmwareMissing_ || how == RestartHow::Firmware;
    monitorOn_ = false;
    // Bumping the token stops any pending monitor line, and a restart also abandons any FLASH
    // loading under way.
    ++monitorToken_;
    flash_.cancelLoading();
    const std::uint64_t token = phaseToken_;
    scheduler_.after(delay, [this, token, how] {
        if (token != phaseToken_) {
            return;
        }
        // The event budget is set when the first event is due, not when the restart is requested.
        eventSendsLeft_ = settings_.eventSends;
        if (how == RestartHow::Code && !loaderWaits_) {
            announceCode();
        } else {
            announceLoader();
        }
    });
}

void ConverterModel::announceLoader() {
    enterPhase(Phase::LoaderAnnounced);
    const std::uint8_t waiting = status::WaitingForFirmware;
    const std::span<const std::uint8_t> version(
        reinterpret_cast<const std::uint8_t*>(settings_.loaderVersion.data()),
        settings_.loaderVersion.size());
    if (loaderWaits_) {
        send(0xA1, {{0x11, {&restartCode_, 1}}, {0x15, version}, {0x71, {&waiting, 1}}});
    } else {
        send(0xA1, {{0x11, {&restartCode_, 1}}, {0x15, version}});
    }
    // The count stops at zero, so an event sent after the budget is spent does not wrap it around.
    if (eventSendsLeft_ > 0) {
        --eventSendsLeft_;
    }
    const std::uint64_t token = phaseToken_;
    // An acknowledgement changes the phase and so the token, which cancels this repeat. With
    // eventSends = 4 and eventRepeat = 2000 ms, unacknowledged events go out at 0, 2000, 4000 and
    // 6000 ms, and at 8000 ms the converter either stays in the loader or moves on.
    scheduler_.after(settings_.eventRepeat, [this, token] {
        if (token != phaseToken_) {
            return;
        }
        if (eventSendsLeft_ > 0) {
            announceLoader();
        } else if (loaderWaits_) {
            enterPhase(Phase::InLoader);
        } else {
            startCode();
        }
    });
}

void ConverterModel::onLoaderAck(const ProtocolFrame& frame) {
    const auto code = frameFindField(frame, 0x12);
    // An acknowledgement outside LoaderAnnounced, or one without a one-byte field 0x12 that
    // matches the current restart code, is ignored without any answer.
    if (phase_ != Phase::LoaderAnnounced || !code || code->value.size() != 1 ||
        code->value[0] != restartCode_) {
        return;
    }
    if (loaderWaits_) {
        enterPhase(Phase::InLoader);
    } else {
        startCode();
    }
}

void ConverterModel::startCode() {
    enterPhase(Phase::LoaderStarting);
    // Reports the partition, then starts a fresh event budget for "Restart code" after codeDelay.
    send(0xA2, {{0x51, {&settings_.partition, 1}}});
    const std::uint64_t token = phaseToken_;
    scheduler_.after(settings_.codeDelay, [this, token] {
        if (token == phaseToken_) {
            eventSendsLeft_ = settings_.eventSends;
            announceCode();
        }
    });
}

void ConverterModel::announceCode() {
    enterPhase(Phase::CodeAnnounced);
    send(0xA1, {{0x13, {&restartCode_, 1}},
                {0x15,
                 {reinterpret_cast<const std::uint8_t*>(firmwareVersion_.data()),
                  firmwareVersion_.size()}}});
    if (eventSendsLeft_ > 0) {
        --eventSendsLeft_;
    }
    const std::uint64_t token = phaseToken_;
    scheduler_.after(settings_.eventRepeat, [this, token] {
        if (token != phaseToken_) {
            return;
        }
        if (eventSendsLeft_ > 0) {
            announceCode();
        } else {
            enterPhase(Phase::Running);
        }
    });
}

void ConverterModel::onCodeAck(const ProtocolFrame& frame) {
    const auto code = frameFindField(frame, 0x14);
    // A matching acknowledgement ends the sequence at once; otherwise the repeat timer runs the
    // sequence into Running after the last send.
    if (phase_ == Phase::CodeAnnounced && code && code->value.size() == 1 &&
        code->value[0] == restartCode_) {
        enterPhase(Phase::Running);
    }
}

void ConverterModel::scheduleMonitorText() {
    const std::uint64_t token = monitorToken_;
    scheduler_.after(settings_.monitorPeriod, [this, token] {
        if (token != monitorToken_ || !monitorOn_) {
            return;
        }
        char line[48];
        // The line counter is increased before formatting, so the first line is numbered 1; with
        // mask 0x3 the seventh line reads "SYS 00007 mask=03 line=idle" followed by CR LF.
        const int n = std::snprintf(line, sizeof line, "SYS %05u mask=%02X line=idle\r\n",
                                    ++monitorLines_, monitorMask_);
        send(0xA2,
             {{0x31, {reinterpret_cast<const std::uint8_t*>(line), static_cast<std::size_t>(n)}}});
        // The next line is scheduled only after this one has been sent, so the lines stay
        // monitorPeriod apart.
        scheduleMonitorText();
    });
}

} // namespace vandrel::sim
