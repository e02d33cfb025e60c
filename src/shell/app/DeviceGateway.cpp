/*
 * Connects a window to a DeviceSession: it starts the operations the window asks for, hands
 * received frames and link changes to the session, and turns the session's progress reports and
 * results into dialogs, status notes, messages and signals. The session's host callbacks do not
 * touch the window directly; they queue lambdas on `context_`, so the window work runs later from
 * the event loop. `resultsQueued_` keeps busy() true between an operation's end and the handling
 * of its result. updateBusy recomputes busy() after each change, and busyChanged fires only when
 * the value flips. After a port opens, a quiet SystemInfo request (the probe) checks the converter
 * without showing progress or results.
 */
#include "shell/app/DeviceGateway.h"

#include "language/LanguageManager.h"
#include "language/TextFormat.h"
#include "language/TextIds.h"
#include "link/QueuedFrameHandler.h"
#include "link/SerialChannel.h"
#include "protocol/DeviceSession.h"
#include "protocol/ProtocolFrame.h"
#include "shell/app/FlashProgressDialog.h"
#include "shell/app/ResultMessages.h"
#include "shell/app/WaitDialog.h"
#include "shell/ui/ChangePasswordDialog.h"
#include "shell/ui/PasswordDialog.h"
#include "shell/ui/Prompter.h"
#include "shell/ui/SystemMonitorPane.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace vandrel {

DeviceGateway::DeviceGateway(DeviceSession& session, SerialChannel& channel, TimerService& timers,
                             const LanguageManager& language, Prompter& prompter,
                             std::function<bool()> openLink, QWidget* window)
    : QObject(window), session_(session), channel_(channel), timers_(timers), language_(language),
      prompter_(prompter), openLink_(std::move(openLink)), window_(window) {
    // The dialogs must exist before the connections below, which take their pointer.
    dialogs_ = std::make_unique<TransferDialogs>(language_, prompter_, window);
    TransferDialogs* dialogs = dialogs_.get();
    // Any change in the transfer dialogs can change busy(), so the wait cursor and window state
    // follow it.
    connect(dialogs, &TransferDialogs::changed, this, &DeviceGateway::updateBusy);
    // A loading holds while the user is asked whether to cancel it.
    connect(dialogs, &TransferDialogs::cancelAsked, this, [this] { session_.holdFlashLoading(); });
    // A "no" resumes the held loading through resumeFlashLoading, which pairs with the
    // holdFlashLoading above.
    connect(dialogs, &TransferDialogs::cancelAnswered, this, [this](bool cancel) {
        if (cancel) {
            // A loading ends with the converter's answer to the cancel; a download stops at
            // once, sending nothing. Either way the result follows.
            session_.cancel();
        } else {
            session_.resumeFlashLoading();
        }
        updateBusy();
    });
    // Frames reach onFrame through a handler built on `context_`. Link changes are posted to
    // `context_` with a queued invocation, so onLinkState runs from the event loop and not inside
    // the channel's callback.
    channel_.setFrameHandler(
        queuedFrameHandler(&context_, [this](ReceivedFrame frame) { onFrame(std::move(frame)); }));
    channel_.setLinkStateHandler([this](bool open) {
        QMetaObject::invokeMethod(
            &context_, [this, open] { onLinkState(open); }, Qt::QueuedConnection);
    });
    // At this point the links carry whatever `pane_` holds; attachMonitorPane rebuilds them once a
    // pane arrives.
    connectSession();
}

// Rebuilds every link the session uses from the current pane, so the session always sees the
// pane's monitor and trace log, or none of them.
void DeviceGateway::connectSession() {
    SessionLinks links;
    links.host = this;
    links.monitor = pane_;
    // The trace log is handed over only while a pane exists and its protocol trace is on;
    // otherwise the session gets null and traces nothing.
    links.trace = pane_ && pane_->protocolTraceOn() ? &pane_->traceLog() : nullptr;
    links.channel = &channel_;
    links.timers = &timers_;
    session_.connect(links);
}

DeviceGateway::~DeviceGateway() {
    // Nothing reaches a window that is going away: frames still on their way are dropped.
    channel_.setFrameHandler([](ReceivedFrame) {});
    channel_.setLinkStateHandler({});
    // Empty links leave the session with no host, monitor, trace, channel or timers from this
    // gateway.
    session_.connect(SessionLinks{});
    // The window's own question goes with it; whatever the user started runs to its end.
    if (probing_ && session_.operation() == OperationKind::SystemInfo) {
        session_.cancel();
    }
    // updateBusy set the override cursor once when busy began, so one restore balances the cursor
    // stack.
    if (busy_) {
        QApplication::restoreOverrideCursor();
    }
    dialogs_.reset();
    // Both raw dialogs are owned here; either pointer may be null, which delete accepts.
    delete changePassword_;
    delete password_;
}

void DeviceGateway::attachMonitorPane(SystemMonitorPane* pane) {
    pane_ = pane;
    connectSession();
    // A null pane only detaches: the session was reconnected without monitor or trace, and no
    // signals are wired.
    if (pane == nullptr) {
        return;
    }
    connect(pane, &SystemMonitorPane::monitoringWanted, this, &DeviceGateway::setMonitoring);
    connect(pane, &SystemMonitorPane::commandLineWanted, this, &DeviceGateway::sendCommandLine);
    connect(pane, &SystemMonitorPane::protocolTraceWanted, this, &DeviceGateway::setProtocolTrace);
}

// --- State.

bool DeviceGateway::busy() const {
    // Until its result has been handled an operation is not over for the window. The quiet
    // question after the port opened is none of the user's: any command replaces it.
    const OperationKind running = session_.operation();
    // The probe does not count as the user's operation, so it alone never makes the window busy.
    const bool userOperation =
        running != OperationKind::None && !(probing_ && running == OperationKind::SystemInfo);
    // The gateway stays busy until any queued result has been handled, the transfer dialogs are
    // gone and no password is being asked.
    return userOperation || resultsQueued_ > 0 || transfer() != Transfer::None || askingPassword_;
}

bool DeviceGateway::linkOpen() const {
    return channel_.isOpen();
}

bool DeviceGateway::converterResponding() const {
    return session_.isResponding();
}

bool DeviceGateway::monitoringRunning() const {
    return pane_ && pane_->monitoringOn() && channel_.isOpen();
}

// The cursor changes only on a transition, so each setOverrideCursor is matched by exactly one
// restore. stateChanged goes out on every call.
void DeviceGateway::updateBusy() {
    const bool now = busy();
    if (now != busy_) {
        busy_ = now;
        if (now) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        emit busyChanged(now);
    }
    emit stateChanged();
}

const std::string& DeviceGateway::accessPassword() const {
    return session_.accessPassword();
}

// --- What the window starts.

bool DeviceGateway::started(bool sent) {
    // The status note is cleared only for a request that went out. busy() is recomputed either
    // way, and `sent` is passed back so callers can return it.
    if (sent) {
        emit statusNote(QString());
    }
    updateBusy();
    return sent;
}

bool DeviceGateway::readConfiguration() {
    // Clearing the taker makes onEnded emit configurationRead for this read instead of handing the
    // snapshot to a caller.
    snapshotTaker_ = nullptr;
    return started(session_.requestConfigRead());
}

bool DeviceGateway::readForComparison(std::function<void(std::optional<ConverterSnapshot>)> taken) {
    // The taker is stored before the request. If the request was not sent, it is dropped so a
    // later plain read is not taken for a comparison.
    snapshotTaker_ = std::move(taken);
    const bool sent = session_.requestConfigRead();
    if (!sent) {
        snapshotTaker_ = nullptr;
    }
    return started(sent);
}

// Copies the configuration bytes when the result has them. The device information is filled only
// when the result carries system information; otherwise `snapshot.info` stays empty.
ConverterSnapshot DeviceGateway::snapshotOf(const OperationResult& result) {
    ConverterSnapshot snapshot;
    if (result.config) {
        std::copy(result.config->begin(), result.config->end(), snapshot.record.bytes.begin());
    }
    if (result.systemInfo) {
        DeviceInfo& info = snapshot.info.emplace();
        SetVersionText(info.firmwareVersion, result.systemInfo->firmwareVersion);
        SetVersionText(info.loaderVersion, result.systemInfo->loaderVersion);
        info.systemInfoNumber = result.systemInfo->partition;
    }
    return snapshot;
}

bool DeviceGateway::writeConfiguration(const ConverterConfig& record) {
    ConfigImage image;
    std::copy(record.bytes.begin(), record.bytes.end(), image.begin());
    const bool sent = session_.requestConfigWrite(image, readBack_);
    // `written_` is kept only for a write that went out; tell compares it with the read-back for
    // the name-field message.
    if (sent) {
        written_ = record;
    }
    return started(sent);
}

bool DeviceGateway::resetConverter() {
    return started(session_.requestReset());
}

bool DeviceGateway::startFlashLoading(const std::string& firmwarePath) {
    if (!started(session_.startFlashLoading(firmwarePath))) {
        return false;
    }
    // The progress dialog opens only for a loading the session accepted.
    dialogs_->openProgress(Transfer::Loading);
    return true;
}

void DeviceGateway::supplyFirmware(const std::string& firmwarePath) {
    // This guard passes only while a loading is marked but its progress dialog is not open yet.
    // That state arises after ChooseFirmware, which calls awaitFirmware.
    if (transfer() != Transfer::Loading || dialogs_->progressOpen()) {
        return; // the converter gave up meanwhile
    }
    if (!session_.supplyFirmware(firmwarePath)) {
        // The session refused the file, so the marked loading is dropped from the dialogs.
        dialogs_->endTransfer();
        return;
    }
    dialogs_->openProgress(Transfer::Loading);
}

void DeviceGateway::declineFirmware() {
    if (transfer() != Transfer::Loading || dialogs_->progressOpen()) {
        return;
    }
    if (!session_.awaitingFirmware()) {
        dialogs_->endTransfer(); // nothing waits any more
        return;
    }
    // The converter's answer to the cancel ends the loading.
    session_.declineFirmware();
    updateBusy();
}

bool DeviceGateway::startFlashDownloading(const std::string& imagePath) {
    switch (session_.startFlashDownloading(imagePath)) {
    case DeviceSession::DownloadStart::Started:
        started(true);
        dialogs_->openProgress(Transfer::Downloading);
        return true;
    // A file error is told as if a FlashDownloading operation had ended with FileError, through
    // the usual result messages.
    case DeviceSession::DownloadStart::FileError: {
        OperationResult failed;
        failed.kind = OperationKind::FlashDownloading;
        failed.outcome = Outcome::FileError;
        tell(failed);
        return false;
    }
    // No message is shown here for a missing link.
    case DeviceSession::DownloadStart::NoLink:
        break;
    }
    return false;
}

void DeviceGateway::setMonitoring(bool on) {
    // The user's wish is recorded before anything is sent. notSent then tells the keeper that the
    // switch never reached the converter.
    monitoring_.switchedByUser(on);
    if (on && !channel_.isOpen() && !ensureLink()) {
        monitoring_.notSent(on);
        updateBusy();
        return;
    }
    if (!started(session_.requestMonitor(on))) {
        monitoring_.notSent(on);
        if (!on && pane_) {
            pane_->setMonitoring(false); // nothing to switch off on a converter not there
        }
    }
    updateBusy();
}

void DeviceGateway::sendCommandLine(const QByteArray& line) {
    // A line typed while the port is away would vanish: the user hears why instead.
    if (!channel_.isOpen()) {
        show(text::CommandNotSent, text::CaptionError, MessageIcon::Warning);
        return;
    }
    started(session_.requestMonitorText(line.toStdString()));
}

void DeviceGateway::setProtocolTrace(bool on) {
    session_.setTrace(on && pane_ ? &pane_->traceLog() : nullptr);
}

void DeviceGateway::stopMonitoringForClose() {
    // Forgetting the wish keeps probeEnded from switching monitoring back on. The switch-off below
    // bypasses started(), so busy() is not recomputed here.
    monitoring_.forget();
    if (pane_ && pane_->monitoringOn() && channel_.isOpen()) {
        session_.requestMonitor(false);
    }
}

void DeviceGateway::openChangePassword() {
    // At most one change-password dialog exists; a second request brings the first to the front.
    if (changePassword_) {
        changePassword_->activateWindow();
        return;
    }
    changePassword_ = new ChangePasswordDialog(language_, prompter_, window_);
    connect(changePassword_, &ChangePasswordDialog::changeRequested, this,
            &DeviceGateway::startPasswordChange);
    connect(changePassword_, &QDialog::finished, this, [this] {
        // The pointer is cleared before deleteLater, so any later code sees no dialog.
        if (ChangePasswordDialog* dialog = changePassword_) {
            changePassword_ = nullptr;
            dialog->deleteLater();
        }
        // A change still under way is dropped with its dialog.
        if (session_.operation() == OperationKind::PasswordChange) {
            session_.cancel();
        }
        updateBusy();
    });
    changePassword_->open();
}

void DeviceGateway::startPasswordChange(const QByteArray& newPassword,
                                        const QByteArray& currentPassword) {
    // The dialog turns to waiting only when the request went out and the dialog is still open.
    if (started(session_.requestPasswordChange(newPassword.toStdString(),
                                               currentPassword.toStdString())) &&
        changePassword_) {
        changePassword_->waitForConverter();
    }
}

// --- SessionHost.

bool DeviceGateway::ensureLink() {
    const bool wasOpen = channel_.isOpen();
    // An empty `openLink_` counts as a port that cannot be opened.
    const bool open = openLink_ && openLink_();
    if (open && !wasOpen) {
        // `heard_` is reset only on the closed-to-open transition; calling this on a port already
        // open keeps what was heard.
        heard_ = false; // a port just opened: nothing heard on it yet
    }
    emit stateChanged();
    return open;
}

void DeviceGateway::postSessionProgress(SessionProgress code, int value) {
    if (probing_ && session_.operation() == OperationKind::SystemInfo) {
        return; // the quiet question shows nothing, not even when it gives up
    }
    // The packet going out now; by the time the report is handled the next may be on its way.
    const int packet = session_.packetNumber();
    QMetaObject::invokeMethod(
        &context_, [this, code, value, packet] { onProgress(code, value, packet); },
        Qt::QueuedConnection);
}

void DeviceGateway::operationEnded(const OperationResult& result) {
    if (probing_ && result.kind == OperationKind::SystemInfo) {
        // The quiet question: its end is no operation's end for the window.
        QMetaObject::invokeMethod(
            &context_, [this, result] { probeEnded(result); }, Qt::QueuedConnection);
        return;
    }
    // The count rises at once, while the session calls back, so busy() already holds true before
    // the queued lambda runs.
    ++resultsQueued_;
    QMetaObject::invokeMethod(
        &context_,
        [this, result] {
            // The count drops before onEnded, so the updateBusy inside it no longer counts this
            // result.
            --resultsQueued_;
            onEnded(result);
        },
        Qt::QueuedConnection);
}

void DeviceGateway::passwordWanted() {
    // The operation waits without a timer; its dialogs step aside until the next report.
    dialogs_->setQuestionOpen(true);
    if (askingPassword_) {
        return;
    }
    askingPassword_ = true;
    updateBusy();
    // The request carried the session's password, if there was one: then the converter refused
    // it, and the user hears so before being asked again.
    const std::optional<MessageRequest> refused =
        session_.accessPassword().empty()
            ? std::nullopt
            : language_.Message(text::PasswordRefused, text::CaptionPassword,
                                MessageStyle{MessageButtons::Ok, MessageIcon::Warning});
    // When the request carried no password, or the refusal text gives no message, the dialog opens
    // straight away.
    if (!refused) {
        askPassword();
        return;
    }
    // The QPointer covers a gateway destroyed while the refusal message is still open.
    QPointer<DeviceGateway> self(this);
    prompter_.show(*refused, window_, [self](int) {
        if (!self || !self->askingPassword_) {
            return; // the operation that asked ended meanwhile
        }
        self->askPassword();
    });
}

void DeviceGateway::askPassword() {
    // `password_` owns the new dialog. onPasswordFinished or closePasswordQuestion releases it
    // with deleteLater; the destructor deletes one still open.
    password_ = new PasswordDialog(language_, window_);
    prompter_.openDialog(*password_, [this](int result) { onPasswordFinished(result); });
}

void DeviceGateway::onPasswordFinished(int result) {
    PasswordDialog* dialog = password_;
    // A null pointer means closePasswordQuestion already took the dialog, so a late finish does
    // nothing.
    if (dialog == nullptr) {
        return;
    }
    password_ = nullptr;
    askingPassword_ = false;
    std::optional<std::string> entered;
    if (result == QDialog::Accepted) {
        // Only an accepted dialog yields a password. Cancelling passes nullopt to the session, and
        // the user hears of the missing password only while the session still waits for one.
        entered = dialog->passwordBytes();
    }
    dialog->deleteLater();
    if (!entered && session_.waitingForPassword()) {
        show(text::PasswordMissing, text::CaptionPassword, MessageIcon::Error);
    }
    session_.answerPassword(std::move(entered));
    dialogs_->setQuestionOpen(false);
    dialogs_->resumeProgress();
    updateBusy();
}

void DeviceGateway::closePasswordQuestion() {
    // The pointer is cleared before reject, so the finish that reject may cause finds no dialog in
    // onPasswordFinished.
    if (PasswordDialog* dialog = password_) {
        password_ = nullptr;
        dialog->reject();
        dialog->deleteLater();
    }
    if (askingPassword_) {
        askingPassword_ = false;
        dialogs_->setQuestionOpen(false);
    }
}

void DeviceGateway::fatalOutOfMemory() {
    language_.FormatMessageBox(text::FatalErrorFormat, text::CaptionFatal,
                               MessageStyle{MessageButtons::Ok, MessageIcon::Error},
                               {FormatArg(language_.Text(text::OutOfMemory))});
    // The process ends with status 1 once the message box call returns.
    std::exit(1);
}

// --- Progress.

void DeviceGateway::onProgress(SessionProgress code, int value, int packet) {
    switch (code) {
    case SessionProgress::LoaderTimedOut:
        loaderTimedOut_ = true;
        break;
    case SessionProgress::ResetSent:
    case SessionProgress::RestartLoader:
        // ResetSent with value `result::Sent` expects a restart, and any other ResetSent value
        // clears the flag. RestartLoader always sets it.
        restartAwaited_ = code == SessionProgress::ResetSent ? value == result::Sent : true;
        break;
    default:
        break;
    }
    if (const ProgressReaction* reaction = findProgressReaction(code, value)) {
        dialogs_->apply(reaction->dialog, value);
        switch (reaction->follow) {
        case Follow::None:
            break;
        case Follow::ReadProgress: {
            // Packets are counted from zero but shown from one: packet 0 is reported as 1.
            const FormatArg shown(QString::number(packet + 1));
            emit statusNote(
                FormatText(language_.Text(text::ReadProgressFormat), std::span(&shown, 1)));
            break;
        }
        case Follow::CancelPasswordChange:
            if (changePassword_) {
                changePassword_->cancelRequest();
            }
            break;
        case Follow::ChooseFirmware:
            // Once a loading is marked, a repeated request for firmware neither reopens the choice
            // nor asks the window again.
            if (transfer() == Transfer::None) {
                dialogs_->awaitFirmware();
                emit firmwareWanted();
            }
            break;
        }
    }
    updateBusy();
}

// --- Results.

void DeviceGateway::onEnded(const OperationResult& result) {
    emit statusNote(QString());
    if (!session_.waitingForPassword()) {
        closePasswordQuestion(); // the operation that asked is over
    }
    // The wait dialog closes only when no other operation has started since this one ended.
    if (session_.operation() == OperationKind::None) {
        dialogs_->closeWait();
    }
    switch (result.kind) {
    case OperationKind::ConfigRead:
        if (result.config && !snapshotTaker_) {
            const ConverterSnapshot snapshot = snapshotOf(result);
            emit configurationRead(snapshot.record, snapshot.info);
        }
        break;
    case OperationKind::FlashLoading:
    case OperationKind::FlashDownloading:
        // A Replaced loading or download keeps its transfer dialogs.
        if (result.outcome != Outcome::Replaced) {
            dialogs_->endTransfer();
        }
        break;
    case OperationKind::MonitorSwitch:
    case OperationKind::MonitorCommand:
        monitorEnded(result);
        break;
    case OperationKind::PasswordChange:
        passwordChangeEnded(result);
        break;
    default:
        break;
    }
    // A converter that gave up answering ends monitoring in the pane and in the keeper, so it is
    // not resumed later.
    if (result.outcome == Outcome::GaveUp && pane_ && pane_->monitoringOn()) {
        pane_->setMonitoring(false); // the converter does not answer: nothing is monitored
        monitoring_.forget();
    }
    // A read for a comparison that got the configuration goes on without the device
    // information: the one who asked says what it lacks.
    const bool snapshotTaken =
        result.kind == OperationKind::ConfigRead && snapshotTaker_ && result.config;
    // A give-up while the change-password dialog is open is told inside that dialog instead of in
    // a message box.
    if (result.outcome == Outcome::GaveUp && changePassword_) {
        changePassword_->passwordRefused(ChangePasswordDialog::kNoAnswer, QString());
    } else if (!snapshotTaken) {
        tell(result);
    }
    // The loader and restart flags live only until the session is idle, because tell reads them
    // for each result before this point.
    if (session_.operation() == OperationKind::None) {
        loaderTimedOut_ = false;
        restartAwaited_ = false;
    }
    updateBusy();
    // A comparison read neither emits resultTold nor, when it got the configuration, shows a
    // message; its taker gets nullopt when the read failed.
    if (result.kind == OperationKind::ConfigRead && snapshotTaker_) {
        // Last: the taker may start the next operation or open a dialog.
        auto taker = std::move(snapshotTaker_);
        snapshotTaker_ = nullptr;
        if (result.config) {
            taker(snapshotOf(result));
        } else {
            taker(std::nullopt);
        }
        return;
    }
    emit resultTold(result);
}

void DeviceGateway::monitorEnded(const OperationResult& result) {
    if (result.kind == OperationKind::MonitorCommand) {
        if (result.ok() && pane_) {
            pane_->clearCommandField();
        }
        return;
    }
    // The keeper decides what follows a switch from whether it succeeded and whether monitoring is
    // now on.
    switch (monitoring_.switchEnded(result.ok(), result.monitoringOn)) {
    case MonitoringKeeper::Next::Nothing:
        return;
    case MonitoringKeeper::Next::SendMask:
        if (pane_) {
            sendCommandLine(pane_->maskCommand());
        }
        return;
    case MonitoringKeeper::Next::OfferSaveLog:
        break;
    }
    // The user stopped monitoring: the log may be worth keeping.
    const std::optional<MessageRequest> question = language_.Message(
        text::SaveLogQuestion, text::MonitorTab, {MessageButtons::YesNo, MessageIcon::Question});
    if (question) {
        QPointer<DeviceGateway> self(this);
        // The QPointer covers a gateway destroyed while the question is open.
        prompter_.show(*question, window_, [self](int answer) {
            if (self && answer == ResultYes) {
                emit self->saveLogWanted();
            }
        });
    }
}

void DeviceGateway::passwordChangeEnded(const OperationResult& result) {
    if (!changePassword_) {
        return;
    }
    // Outcomes not listed here fall to the default, which tells the dialog there was no answer.
    switch (result.outcome) {
    case Outcome::Done:
        changePassword_->passwordAccepted();
        break;
    case Outcome::PasswordRefused:
        changePassword_->passwordRefused(ChangePasswordDialog::kWrongPassword,
                                         QString::fromStdString(result.status));
        break;
    case Outcome::Refused:
        changePassword_->passwordRefused(result::Failed, QString::fromStdString(result.status));
        break;
    case Outcome::CutShortByRestart:
        changePassword_->cancelRequest();
        break;
    case Outcome::GaveUp:
        break; // told below, as every give-up
    default:
        changePassword_->passwordRefused(ChangePasswordDialog::kNoAnswer, QString());
        break;
    }
}

void DeviceGateway::tell(const OperationResult& result) {
    ResultContext context;
    context.loaderTimedOut = loaderTimedOut_;
    context.restartAwaited = restartAwaited_;
    // The name-field check is offered only for a configuration write that came back with a
    // read-back and when a `nameField_` callback is set. The lambda captures the read-back by
    // value and compares it with `written_` at the given offset.
    if (nameField_ && result.kind == OperationKind::ConfigWrite && result.config) {
        ConverterConfig readBack;
        std::copy(result.config->begin(), result.config->end(), readBack.bytes.begin());
        context.nameField = [this, readBack](std::size_t offset) {
            return nameField_(offset, written_, readBack);
        };
    }
    const std::optional<ResultMessage> message = resultMessage(result, context, language_);
    if (message) {
        show(message->text, message->caption, message->icon, message->args);
    }
}

void DeviceGateway::show(int textId, int captionId, MessageIcon icon, const QStringList& args) {
    // Each string argument becomes one FormatArg, in order, for the message text.
    std::vector<FormatArg> formatArgs;
    for (const QString& arg : args) {
        formatArgs.emplace_back(arg);
    }
    const std::optional<MessageRequest> message =
        language_.Message(textId, captionId, MessageStyle{MessageButtons::Ok, icon}, formatArgs);
    if (message) {
        // Over the main window, never over a dialog that is closing.
        prompter_.show(*message, window_);
    }
}

// --- The link.

void DeviceGateway::onFrame(ReceivedFrame frame) {
    // Only the first verified frame of a known type after a reset of `heard_` counts, so
    // stateChanged fires once per port opening.
    const bool heardNow =
        !heard_ && frame.frame && frameHasKnownType(*frame.frame) && frameVerify(*frame.frame);
    heard_ = heard_ || heardNow;
    // Every frame goes to the session, including frames that fail the check.
    session_.onFrameReceived(std::move(frame));
    if (heardNow) {
        emit stateChanged();
    }
}

void DeviceGateway::onLinkState(bool open) {
    heard_ = false;
    if (!open) {
        // The operation under way cannot go on; it ends now rather than after its time-outs.
        session_.onLinkLost();
    } else {
        // A port that opened is probed; probe itself returns without asking when an operation is
        // already running.
        probe();
    }
    updateBusy();
}

void DeviceGateway::linkStarted() {
    heard_ = false;
    if (channel_.isOpen()) {
        probe();
    }
    updateBusy();
}

void DeviceGateway::probe() {
    // Sending nothing here relies on the running operation to learn whether the converter answers.
    if (session_.operation() != OperationKind::None || !channel_.isOpen()) {
        return; // what runs will hear the converter, or tell that it does not answer
    }
    // `probing_` is set before the request so that any session callback during the request already
    // treats it as the quiet question; it is cleared when nothing was sent.
    probing_ = true;
    if (!session_.requestSystemInfo()) {
        probing_ = false;
    }
}

void DeviceGateway::probeEnded(const OperationResult& result) {
    probing_ = false;
    // Monitoring the user switched on goes on once the converter is back.
    if (result.ok() && session_.operation() == OperationKind::None && pane_ &&
        monitoring_.resumeOnLinkBack()) {
        // Monitoring is sent again only after a successful probe, with nothing else running, a
        // pane attached and the keeper still holding the user's wish.
        session_.requestMonitor(true);
    }
    updateBusy();
}

// --- Dialogs.

WaitDialog* DeviceGateway::waitDialog() const {
    // The dialog pointers are owned by `dialogs_`; these accessors hand them out without
    // transferring ownership.
    return dialogs_->waitDialog();
}

FlashProgressDialog* DeviceGateway::progressDialog() const {
    return dialogs_->progressDialog();
}

ChangePasswordDialog* DeviceGateway::changePasswordDialog() const {
    return changePassword_;
}

PasswordDialog* DeviceGateway::passwordDialog() const {
    return password_;
}

void DeviceGateway::retranslate() {
    // Only the transfer dialogs are retranslated here.
    dialogs_->retranslate();
}

} // namespace vandrel
