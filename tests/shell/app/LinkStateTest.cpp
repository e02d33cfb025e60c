// The window follows the converter's port as it goes and comes back: the status bar, the
// monitoring the user switched on, and command lines typed while the port is away.
#include "AppRig.h"
#include "ManualTimers.h"

#include "language/TextIds.h"
#include "protocol/OperationContext.h"
#include "shell/app/CommandIds.h"
#include "shell/app/StatusPanes.h"
#include "shell/ui/ChangePasswordDialog.h"
#include "shell/ui/SystemMonitorPane.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vandrel;

namespace {

class LinkState : public AppRig {
protected:
    bool stableLink() const override { return true; }

    QString linkStatus(MainFrame& frame) { return frame.statusPanes()->text(1); }
    QString monitorStatus(MainFrame& frame) { return frame.statusPanes()->text(2); }

    // The monitor tab in front and monitoring switched on by its Start button.
    SystemMonitorPane& startMonitoring(MainFrame& frame) {
        frame.command(cmd::MonitorTab);
        frame.command(cmd::NextTab);
        SystemMonitorPane& pane = *frame.monitorPane();
        pane.findChild<QPushButton*>(QStringLiteral("ctl1018"))->click();
        EXPECT_TRUE(waitFor([&] { return pane.monitoringOn() && !frame.busy(); }));
        return pane;
    }
    unsigned monitorRequests() {
        return withModel([](auto& m) { return m.framesReceived(sim::RequestKind::MonitorOn); });
    }
    unsigned systemInfoRequests() {
        return withModel([](auto& m) { return m.framesReceived(sim::RequestKind::SystemInfo); });
    }
    qsizetype logLength(SystemMonitorPane& pane) {
        pane.traceLog().flush();
        return pane.findChild<QPlainTextEdit*>(QStringLiteral("ctl1021"))->toPlainText().size();
    }
};

class SilentConverter : public LinkState {};

// The link field follows the port by itself: no user action, no request needed. The bound is a
// generous ceiling for a change the channel reports at once.
constexpr int kFollowMs = 3000;

TEST_F(LinkState, TheStatusFollowsAnUnplugAndAReplugWhileIdle) {
    MainFrame& frame = openWindow();
    ASSERT_TRUE(waitFor([&] { return linkStatus(frame) == text(text::StatusLinkReady); }));
    ASSERT_TRUE(converter->unplug());
    EXPECT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkClosed); }, kFollowMs));
    ASSERT_TRUE(converter->replug());
    EXPECT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkReady); }, kFollowMs));
    EXPECT_TRUE(prompter.messages.empty()) << "an idle window has nothing to tell";
}

// The port goes away under an operation, which ends as the session's last failed one. Once the
// port is back the window asks the converter once who it is, and the status follows its answer
// without anything else from the user.
TEST_F(LinkState, AfterAReplugTheConverterIsAskedOnceAndTheStatusFollowsItsAnswer) {
    MainFrame& frame = openWindow();
    ASSERT_TRUE(waitFor([&] { return linkStatus(frame) == text(text::StatusLinkReady); }));
    withModel([](auto& m) {
        sim::FaultSettings faults;
        faults.line.dropInEvery = 1; // the converter hears nothing: the read waits
        m.setFaults(faults);
        return 0;
    });
    ASSERT_TRUE(frame.gateway().readConfiguration());
    ASSERT_TRUE(converter->unplug());
    ASSERT_TRUE(waitFor([&] { return !frame.busy() && !prompter.messages.empty(); }));
    EXPECT_EQ(linkStatus(frame), text(text::StatusLinkClosed));
    withModel([](auto& m) {
        m.setFaults({});
        return 0;
    });
    const unsigned asked = systemInfoRequests();
    ASSERT_TRUE(converter->replug());
    EXPECT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkReady); }, kFollowMs));
    QTest::qWait(200);
    EXPECT_EQ(systemInfoRequests(), asked + 1) << "one question, no more";
    EXPECT_EQ(linkStatus(frame), text(text::StatusLinkReady));
    EXPECT_FALSE(frame.busy()) << "the window's own question keeps no command from the user";
    EXPECT_EQ(prompter.messages.size(), 1u) << "the question is asked quietly";
}

// A converter that never answers on the port: the status says so from the start and keeps
// saying so after the window's question went unanswered; nothing pops up.
TEST_F(SilentConverter, AnOpenPortToAConverterThatNeverAnsweredIsNotCalledConnected) {
    ManualTimerService clock;
    core->timers = &clock;
    withModel([](auto& m) {
        sim::FaultSettings faults;
        faults.line.dropInEvery = 1;
        m.setFaults(faults);
        return 0;
    });
    MainFrame& frame = openWindow();
    EXPECT_TRUE(core->channel.isOpen());
    EXPECT_EQ(linkStatus(frame), text(text::StatusLinkSilent));
    // The window's question gives up after its re-sends.
    ASSERT_TRUE(waitFor([&] { return core->session.operation() == OperationKind::SystemInfo; }));
    for (int send = 0; send <= kRetryLimit; ++send) {
        clock.advance(kResponseTimeoutMs);
    }
    ASSERT_TRUE(waitFor([&] { return core->session.operation() == OperationKind::None; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(linkStatus(frame), text(text::StatusLinkSilent));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_FALSE(frame.busy());

    // Once it answers, it is there.
    withModel([](auto& m) {
        m.setFaults({});
        return 0;
    });
    frame.command(cmd::DeviceReset);
    EXPECT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkReady); }, kFollowMs));
    EXPECT_TRUE(waitFor([&] { return !frame.busy(); }));
}

TEST_F(LinkState, MonitoringComesBackAfterAReplugAndALineTypedMeanwhileIsRefused) {
    MainFrame& frame = openWindow();
    SystemMonitorPane& pane = startMonitoring(frame);
    EXPECT_EQ(monitorStatus(frame), text(text::StatusMonitorOn));
    const unsigned requestsBefore = monitorRequests();

    ASSERT_TRUE(converter->unplug());
    ASSERT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkClosed); }, kFollowMs));
    EXPECT_EQ(monitorStatus(frame), text(text::StatusMonitorOff))
        << "nothing is monitored while the port is away";

    // A line typed now does not vanish: the user hears that it was not sent.
    auto* edit = pane.findChild<QLineEdit*>(QStringLiteral("ctl1000"));
    ASSERT_TRUE(edit->isEnabled());
    edit->setText(QStringLiteral("status"));
    pane.findChild<QPushButton*>(QStringLiteral("ctl1020"))->click();
    ASSERT_TRUE(waitShown(text::CommandNotSent));
    EXPECT_EQ(prompter.shownParents.back(), &frame);

    ASSERT_TRUE(converter->replug());
    // The converter is asked to monitor again and its text goes on arriving in the log.
    ASSERT_TRUE(waitFor([&] { return monitorRequests() > requestsBefore; }, kWaitMs));
    ASSERT_TRUE(waitFor([&] { return monitorStatus(frame) == text(text::StatusMonitorOn); }));
    const qsizetype length = logLength(pane);
    EXPECT_TRUE(waitFor([&] { return logLength(pane) > length; }));
    EXPECT_TRUE(withModel([](auto& m) { return m.monitoring(); }));
}

TEST_F(LinkState, MonitoringTheUserStoppedStaysOffAfterAReplug) {
    MainFrame& frame = openWindow();
    SystemMonitorPane& pane = startMonitoring(frame);
    prompter.answers.push_back(ResultNo); // save the log?
    pane.findChild<QPushButton*>(QStringLiteral("ctl1019"))->click();
    ASSERT_TRUE(waitFor([&] { return !pane.monitoringOn() && !frame.busy(); }));
    const unsigned requestsBefore = monitorRequests();
    ASSERT_TRUE(converter->unplug());
    ASSERT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkClosed); }, kFollowMs));
    ASSERT_TRUE(converter->replug());
    ASSERT_TRUE(
        waitFor([&] { return linkStatus(frame) == text(text::StatusLinkReady); }, kFollowMs));
    QTest::qWait(300);
    EXPECT_EQ(monitorRequests(), requestsBefore);
    EXPECT_EQ(monitorStatus(frame), text(text::StatusMonitorOff));
}

// The user's stop, confirmed by the converter, offers to save the log; a stop by a restart or a
// failure does not.
TEST_F(LinkState, OnlyTheUsersStopOffersToSaveTheLog) {
    MainFrame& frame = openWindow();
    SystemMonitorPane& pane = startMonitoring(frame);
    prompter.answers.push_back(ResultNo);
    pane.findChild<QPushButton*>(QStringLiteral("ctl1019"))->click();
    ASSERT_TRUE(waitShown(text::SaveLogQuestion));
    EXPECT_EQ(prompter.shownParents.back(), &frame);
    prompter.messages.clear();

    pane.findChild<QPushButton*>(QStringLiteral("ctl1018"))->click();
    ASSERT_TRUE(waitFor([&] { return pane.monitoringOn() && !frame.busy(); }));
    withModel([](auto& m) {
        m.restart();
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return !pane.monitoringOn(); }));
    ASSERT_TRUE(waitFor([&] { return !frame.busy(); }));
    EXPECT_FALSE(shown(text::SaveLogQuestion));
}

} // namespace

namespace {

class PasswordChangeUnderABox : public AppRig {};

// The change goes unanswered, the dialog tells so in a box; while that box is still open the
// converter comes back with a restart, which ends the dialog. When the box is closed, nothing of
// the dialog is touched (the sanitizer build checks it), and the window is usable.
TEST_F(PasswordChangeUnderABox, TheDialogEndsUnderItsOwnBoxAndNothingIsLeft) {
    ManualTimerService clock;
    core->timers = &clock;
    MainFrame& frame = openWindow();
    withModel([](auto& m) {
        sim::FaultSettings faults;
        faults.line.dropInEvery = 1; // the converter hears nothing
        m.setFaults(faults);
        return 0;
    });
    prompter.holdShown = true;
    frame.command(cmd::AccessPassword);
    ChangePasswordDialog* dialog = frame.gateway().changePasswordDialog();
    ASSERT_NE(dialog, nullptr);
    QPointer<ChangePasswordDialog> watched(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("ctl1000"))->setText(QStringLiteral("old"));
    dialog->findChild<QLineEdit*>(QStringLiteral("ctl1007"))->setText(QStringLiteral("new"));
    dialog->findChild<QLineEdit*>(QStringLiteral("ctl1022"))->setText(QStringLiteral("new"));
    dialog->findChild<QPushButton*>(QStringLiteral("ctl1"))->click();
    ASSERT_TRUE(waitFor([&] { return dialog->isWaiting(); }));
    for (int send = 0; send < 4; ++send) {
        clock.advance(kResponseTimeoutMs);
    }
    ASSERT_TRUE(waitShown(text::NoAnswer)) << "the dialog tells of the give-up";

    withModel([](auto& m) {
        m.setFaults({});
        m.restart();
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); })) << "the restart ended the dialog";
    prompter.releaseShown(); // the box is closed only now
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] { return !frame.busy(); }));
    EXPECT_EQ(frame.gateway().changePasswordDialog(), nullptr);
    EXPECT_TRUE(frame.menuAction(cmd::AccessPassword)->isEnabled());
}

} // namespace
