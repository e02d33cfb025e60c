// Device operations from the main window against the stand-in converter: reset with its restart
// events, FLASH loading and downloading, monitoring, and the bounded wait for a restart.
#include "AppRig.h"
#include "FirmwareFiles.h"
#include "ManualTimers.h"

#include "config/ConfigFile.h"
#include "config/ConverterConfig.h"
#include "config/FileHelpers.h"
#include "language/TextIds.h"
#include "protocol/OperationContext.h"
#include "shell/app/CommandIds.h"
#include "shell/app/FlashProgressDialog.h"
#include "shell/app/StatusPanes.h"
#include "shell/app/WaitDialog.h"
#include "shell/ui/ChangePasswordDialog.h"
#include "shell/ui/SystemMonitorPane.h"
#include "sim/model/FlashStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <fstream>

using namespace vandrel;

// Fixture over AppRig, whose window, prompter, dialog watcher, model and files the tests use; it
// adds two helpers for dialogs.
class DeviceFlows : public AppRig {
protected:
    // Answers the password question with `answer`; runs any other dialog for real.
    static ScriptedPrompter::DialogStep passwordOr(ScriptedPrompter::DialogStep answer) {
        // The step checks the dialog's class name, so only PasswordDialog gets the scripted
        // answer; any other dialog runs modally through exec and returns its real result.
        return [answer](QDialog& dialog) {
            if (dialog.metaObject()->className() == QByteArrayView("vandrel::PasswordDialog")) {
                return answer(dialog);
            }
            return dialog.exec();
        };
    }
    // Counts how often a dialog of that class went through the prompter, matched by its qualified
    // class name.
    int count(const char* dialogClass) const {
        return static_cast<int>(std::count(prompter.dialogs.begin(), prompter.dialogs.end(),
                                           QString::fromLatin1(dialogClass)));
    }
};

TEST_F(DeviceFlows, ResetShowsTheWaitDialogUntilTheConverterIsBack) {
    MainFrame& frame = openWindow();
    QString note;
    // onShown sees every dialog the watcher reports; only a wait dialog's note label is recorded
    // and photographed.
    watch.onShown = [&](QDialog& dialog) {
        if (auto* wait = qobject_cast<WaitDialog*>(&dialog)) {
            note = wait->findChild<QLabel*>(QStringLiteral("note"))->text();
            screenshot(wait, QStringLiteral("dialog-wait"));
        }
    };
    frame.command(cmd::DeviceReset);
    // Together these say exactly one wait dialog was shown and it is gone again with the frame
    // idle; any one of them alone could hold while the reset is still under way.
    ASSERT_TRUE(waitFor([&] {
        return watch.count("vandrel::WaitDialog") == 1 && !frame.busy() &&
               !frame.gateway().waitDialog();
    }));
    EXPECT_EQ(note, text(text::WaitRestarting));
    // One reset frame: the reset was not sent again.
    EXPECT_EQ(withModel([](auto& m) { return m.framesReceived(sim::RequestKind::Reset); }), 1u);
    EXPECT_TRUE(waitFor([&] { return withModel([](auto& m) { return m.running(); }); }));
    EXPECT_EQ(frame.statusPanes()->text(1), text(text::StatusLinkReady));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(DeviceFlows, AccessDeniedAsksForThePasswordAndTheResetGoesThrough) {
    withModel([](auto& m) { m.setPassword("secret"); });
    MainFrame& frame = openWindow();
    // Whether the reset's report or the refusal comes first, the question is asked with no wait
    // dialog in front of it, and the wait dialog comes back with the repeated reset.
    bool waitInFront = true;
    // The step runs when the password dialog shows and records, before answering, whether a wait
    // dialog was then visible.
    prompter.dialogSteps.push_back([&](QDialog& dialog) {
        // A report that came during the question may have made the dialog; it stays hidden.
        waitInFront =
            frame.gateway().waitDialog() != nullptr && frame.gateway().waitDialog()->isVisible();
        // The answer puts "secret" in field ctl1000 and presses ctl1, the same helpers the other
        // password tests use.
        return press("ctl1", typing("ctl1000", QStringLiteral("secret")))(dialog);
    });
    frame.command(cmd::DeviceReset);
    // Two dialogs (start-up choice and password), a wait dialog seen and gone, an idle frame and a
    // running model together mark the end of the repeated reset.
    ASSERT_TRUE(waitFor([&] {
        return prompter.dialogs.size() == 2 && watch.count("vandrel::WaitDialog") >= 1 &&
               !frame.busy() && !frame.gateway().waitDialog() &&
               withModel([](auto& m) { return m.running(); });
    }));
    EXPECT_FALSE(waitInFront);
    EXPECT_EQ(prompter.dialogs,
              (std::vector<QString>{"vandrel::SourceChoiceDialog", "vandrel::PasswordDialog"}));
    // The password typed into the dialog is kept in the session.
    EXPECT_EQ(core->session.accessPassword(), "secret");
    // Two reset frames: the refused one and the repeat after the password.
    EXPECT_EQ(withModel([](auto& m) { return m.framesReceived(sim::RequestKind::Reset); }), 2u);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(DeviceFlows, ACancelledPasswordQuestionSaysWhyAndLeavesTheConverterAlone) {
    withModel([](auto& m) { m.setPassword("secret"); });
    MainFrame& frame = openWindow();
    // ctl2 answers the password dialog; the test then expects PasswordMissing and no second reset.
    prompter.dialogSteps.push_back(press("ctl2"));
    frame.command(cmd::DeviceReset);
    ASSERT_TRUE(waitShown(text::PasswordMissing));
    EXPECT_EQ(prompter.messages.back().title, text(text::CaptionPassword));
    ASSERT_TRUE(waitFor([&] { return !frame.busy(); }));
    // A 50 ms pause lets a late dialog or frame show before the counts are checked.
    QTest::qWait(50);
    EXPECT_EQ(prompter.dialogs,
              (std::vector<QString>{"vandrel::SourceChoiceDialog", "vandrel::PasswordDialog"}));
    EXPECT_FALSE(frame.gateway().waitDialog());
    EXPECT_FALSE(frame.busy());
    EXPECT_TRUE(core->session.accessPassword().empty());
    // Still one reset frame, the refused one, and the session's password stays empty.
    EXPECT_EQ(withModel([](auto& m) { return m.framesReceived(sim::RequestKind::Reset); }), 1u);
}

TEST_F(DeviceFlows, WritingToTheConverterEndsWithItsRestart) {
    // A byte no page shows, so that only the record can carry it to the converter.
    ConverterConfig stored;
    // ResetToDefaults fills the record first, so the reserved byte is the only value set by hand.
    ResetToDefaults(&stored);
    stored.bytes[ConfigOffset::reserved] = 0x5A;
    const std::string path = files.file("site.dat");
    // The file must be written before the window opens on it at start-up.
    ASSERT_EQ(WriteConfigFile(path, stored, DeviceInfo{}), kConfigWritten);
    prompter.dialogSteps.push_back(press("ctl1018")); // start-up: from a file
    prompter.openAnswers.push_back(FileChoice{QString::fromStdString(path), 1});
    // The write itself is under test here, with the frames it sends.
    core->windowSettings.reviewBeforeWrite = false;
    core->windowSettings.backupBeforeWrite = false;
    MainFrame& frame = openWindow();
    ASSERT_EQ(frame.document().filePath().toStdString(), path);
    core->session.setAccessPassword("new");
    // Queued before the key press, so the answer is ready when the save asks where to.
    prompter.dialogSteps.push_back(press("ctl1")); // save: to the converter
    // The save is started by the key press on the frame rather than by frame.command.
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] {
        return watch.count("vandrel::WaitDialog") == 1 && !frame.gateway().waitDialog() &&
               !frame.busy() && withModel([](auto& m) { return m.running(); });
    }));
    // Two dialogs: the start-up choice and the save destination.
    EXPECT_EQ(prompter.dialogs.size(), 2u);
    auto line = withModel([](auto& m) { return m.configImage(); });
    // The model's image and the record hold the first two bytes in opposite order, so they are
    // swapped before comparing.
    std::swap(line[0], line[1]);
    const ConverterConfig& record = frame.document().record();
    EXPECT_TRUE(std::equal(line.begin(), line.end(), record.bytes.begin()));
    EXPECT_EQ(line[ConfigOffset::reserved], 0x5A);
    // Writing to the converter is no save: the document is as it was.
    EXPECT_EQ(frame.document().source(), ConfigDocument::Source::File);
    EXPECT_FALSE(frame.document().isModified());
    // The session's password travels in the record.
    EXPECT_EQ(withModel([](auto& m) { return m.password(); }), "new");
    EXPECT_EQ(withModel([](auto& m) { return m.framesReceived(sim::RequestKind::Reset); }), 1u);
    // Read back once the converter is back, and said so in one message over the window.
    EXPECT_EQ(withModel([](auto& m) { return m.framesReceived(sim::RequestKind::ConfigRead); }),
              5u);
    // Exactly one message, WriteVerified, shown over the main window.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, text(text::WriteVerified));
    EXPECT_EQ(prompter.shownParents.back(), &frame);
}

TEST_F(DeviceFlows, FlashLoadingRunsToTheEndAndReportsSuccess) {
    MainFrame& frame = openWindow();
    // An 8 KiB image carrying version "3.01.0001", written into the test's folder.
    const std::string firmware = writeFirmware(files, 8 * 1024, "3.01.0001");
    prompter.openAnswers.push_back(FileChoice{QString::fromStdString(firmware), 1});
    prompter.answers.push_back(ResultYes); // load this version?
    int lastPosition = -1;
    watch.onShown = [&](QDialog& dialog) {
        if (auto* progress = qobject_cast<FlashProgressDialog*>(&dialog)) {
            // Connected when the dialog shows, so lastPosition keeps the bar's last value, which
            // must be kMaximum once the load ends.
            QObject::connect(progress->findChild<QProgressBar*>(QStringLiteral("progress")),
                             &QProgressBar::valueChanged, [&](int value) { lastPosition = value; });
            // The progress dialog is the context of the single shot, so the screenshot is dropped
            // if the dialog is gone within the 20 ms.
            QTimer::singleShot(20, progress,
                               [this, progress] { screenshot(progress, "dialog-flash-progress"); });
        }
    };
    frame.command(cmd::FlashLoad);

    ASSERT_TRUE(waitShown(text::FlashLoadDone));
    EXPECT_EQ(prompter.openRequests.at(0).title, text(text::FirmwareOpenTitle));
    // The confirmation names the version read from the file.
    EXPECT_EQ(prompter.messages.at(0).text,
              format(text::FlashLoadConfirmFormat, {FormatArg("3.01.0001")}));
    EXPECT_EQ(lastPosition, FlashProgressDialog::kMaximum);
    // The folder of the opened firmware is remembered, with a trailing '/'.
    EXPECT_EQ(core->windowSettings.browsePathCode,
              QString::fromStdString(files.path().string()) + QLatin1Char('/'));
    // The converter restarts with the new firmware.
    EXPECT_TRUE(waitFor([&] {
        return withModel([](auto& m) { return m.running() && m.firmwareVersion() == "3.01.0001"; });
    }));
    EXPECT_FALSE(shown(text::FlashLoadFailed));
    EXPECT_TRUE(waitFor([&] { return !frame.busy(); }));
}

TEST_F(DeviceFlows, FlashLoadingCancelledAsksAndEndsWithTheFailureMessage) {
    MainFrame& frame = openWindow();
    // A larger image than in the successful load, leaving room for cancel clicks at positions 2
    // and 5 before the end.
    const std::string firmware = writeFirmware(files, 256 * 1024, "3.01.0002");
    prompter.openAnswers.push_back(FileChoice{QString::fromStdString(firmware), 1});
    prompter.answers.push_back(ResultYes); // load this version?
    prompter.answers.push_back(ResultNo);  // first cancel: go on
    prompter.answers.push_back(ResultYes); // second cancel: stop
    int result = -1;
    QTimer poll;
    int clicks = 0;
    watch.onShown = [&](QDialog& dialog) {
        auto* progress = qobject_cast<FlashProgressDialog*>(&dialog);
        // onShown may run for other dialogs and for a later progress dialog; poll.isActive keeps
        // the hooks to a single set.
        if (progress == nullptr || poll.isActive()) {
            return;
        }
        QObject::connect(progress, &QDialog::finished, [&](int r) { result = r; });
        // progress is the context, so the polling callback ends with the dialog.
        QObject::connect(&poll, &QTimer::timeout, progress, [&, progress] {
            // The first click comes at position 2, the second at 2 + 3 = 5 or later; clicks stop
            // at two, matching the No and Yes queued for the cancel question.
            if (progress->position() >= 2 + 3 * clicks && clicks < 2) {
                ++clicks;
                progress->cancelButton()->click();
            }
        });
        poll.start(5);
    };
    frame.command(cmd::FlashLoad);

    ASSERT_TRUE(waitShown(text::FlashLoadFailed));
    // The progress dialog's finished result after the confirmed cancel is expected to be 2.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(shown(text::FlashLoadCancelQuestion));
    EXPECT_FALSE(shown(text::FlashLoadDone));
    // The model leaves loading once the cancel has gone through.
    EXPECT_TRUE(waitFor([&] { return !withModel([](auto& m) { return m.flashLoading(); }); }));
    EXPECT_FALSE(frame.busy());
}

// While "Cancel loading the firmware?" is open no chunk goes out and the converter keeps its
// loading, however long the user takes; No goes on from where it stopped to the whole image.
TEST_F(DeviceFlows, TheCancelQuestionHoldsTheLoadingAndNoGoesOnToTheWholeImage) {
    MainFrame& frame = openWindow();
    // A 128 KiB image, so the load is still running when the cancel is clicked.
    const std::string firmware = writeFirmware(files, 128 * 1024, "3.01.0003");
    prompter.openAnswers.push_back(FileChoice{QString::fromStdString(firmware), 1});
    prompter.answers.push_back(ResultYes); // load this version?
    frame.command(cmd::FlashLoad);
    FlashProgressDialog* progress = nullptr;
    // The test waits until position 5, so the cancel comes in the middle of the load.
    ASSERT_TRUE(waitFor([&] {
        progress = frame.gateway().progressDialog();
        return progress != nullptr && progress->position() >= 5;
    }));
    // Counts the chunk frames the model has received.
    const auto chunks = [this] {
        return withModel([](auto& m) { return m.framesReceived(sim::RequestKind::FlashChunk); });
    };
    // holdShown keeps the next message open until releaseShown, as for a user who takes a long
    // time to answer.
    prompter.holdShown = true;
    prompter.answers.push_back(ResultNo); // cancel? no, go on
    progress->cancelButton()->click();
    ASSERT_TRUE(shown(text::FlashLoadCancelQuestion));
    // The chunk sent before the question may still arrive; nothing after it.
    const std::int32_t outstanding = core->session.flashOffset();
    ASSERT_TRUE(waitFor([&] { return chunks() >= unsigned(outstanding / 128 + 1); }));
    const unsigned atQuestion = chunks();
    // Longer than any re-send would wait.
    QTest::qWait(2 * kResponseTimeoutMs);
    EXPECT_EQ(chunks(), atQuestion) << "chunks sent while the question is open";
    EXPECT_TRUE(withModel([](auto& m) { return m.flashLoading(); })) << "the converter waits";
    // The session still reports the flash load as its operation while the question is held.
    EXPECT_EQ(core->session.operation(), OperationKind::FlashLoading);
    EXPECT_FALSE(shown(text::FlashLoadDone));

    // Releasing the held message lets the queued No take effect, and loading goes on from where it
    // stopped.
    prompter.releaseShown();
    ASSERT_TRUE(waitShown(text::FlashLoadDone));
    EXPECT_FALSE(shown(text::FlashLoadFailed));
    ASSERT_TRUE(waitFor([&] {
        return withModel([](auto& m) { return m.running() && m.firmwareVersion() == "3.01.0003"; });
    }));
    // The model's flash ends up equal to the file, byte for byte.
    EXPECT_EQ(withModel([](auto& m) { return m.flashImage(); }), readAll(firmware));
    EXPECT_TRUE(waitFor([&] { return !frame.busy(); }));
}

// The converter refused the password the session sent: the user hears so before the question
// comes again. The right password then lets the reset through.
TEST_F(DeviceFlows, ARefusedPasswordIsToldBeforeTheQuestionComesAgain) {
    withModel([](auto& m) { m.setPassword("secret"); });
    MainFrame& frame = openWindow();
    bool toldBeforeSecondQuestion = false;
    // The first answer, "wrong", is refused by the model.
    prompter.dialogSteps.push_back(press("ctl1", typing("ctl1000", QStringLiteral("wrong"))));
    prompter.dialogSteps.push_back([&](QDialog& dialog) {
        // Checked when the second password dialog shows, so the refusal message must come before
        // it.
        toldBeforeSecondQuestion = shown(text::PasswordRefused);
        return press("ctl1", typing("ctl1000", QStringLiteral("secret")))(dialog);
    });
    frame.command(cmd::DeviceReset);
    ASSERT_TRUE(waitFor([&] {
        return count("vandrel::PasswordDialog") == 2 && !frame.busy() &&
               !frame.gateway().waitDialog() && withModel([](auto& m) { return m.running(); });
    }));
    EXPECT_TRUE(toldBeforeSecondQuestion);
    // The refusal is the only message shown.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, text(text::CaptionPassword));
    EXPECT_EQ(core->session.accessPassword(), "secret");
}

// Settings > Access password: a repetition that differs keeps the current password and asks
// for the new one again; the change that goes through ends with a message.
TEST_F(DeviceFlows, APasswordChangeSaysHowItEnded) {
    withModel([](auto& m) { m.setPassword("old"); });
    MainFrame& frame = openWindow();
    frame.command(cmd::AccessPassword);
    // The gateway holds the open change-password dialog, so the test fills its fields directly.
    ChangePasswordDialog* dialog = frame.gateway().changePasswordDialog();
    ASSERT_NE(dialog, nullptr);
    const auto field = [dialog](const char* name) {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    // ctl1000 takes the current password, ctl1007 and ctl1022 the new one and its repetition,
    // which differ here.
    field("ctl1000")->setText(QStringLiteral("old"));
    field("ctl1007")->setText(QStringLiteral("fresh"));
    field("ctl1022")->setText(QStringLiteral("frehs"));
    dialog->findChild<QPushButton*>(QStringLiteral("ctl1"))->click();
    ASSERT_TRUE(shown(text::NewPasswordsDiffer));
    EXPECT_EQ(field("ctl1000")->text(), QStringLiteral("old")) << "the current password stays";
    // After the mismatch both new fields are cleared.
    EXPECT_TRUE(field("ctl1007")->text().isEmpty());
    EXPECT_TRUE(field("ctl1022")->text().isEmpty());
    EXPECT_FALSE(dialog->isWaiting()) << "nothing was sent";

    // The QPointer turns null once the dialog is deleted, which the final wait uses to see it
    // closed.
    QPointer<ChangePasswordDialog> open(dialog);
    field("ctl1007")->setText(QStringLiteral("fresh"));
    field("ctl1022")->setText(QStringLiteral("fresh"));
    dialog->findChild<QPushButton*>(QStringLiteral("ctl1"))->click();
    ASSERT_TRUE(waitShown(text::PasswordChanged));
    EXPECT_EQ(prompter.messages.back().title, text(text::CaptionDone));
    EXPECT_EQ(prompter.shownParents.back(), &frame);
    EXPECT_TRUE(waitFor([&] { return open.isNull() && !frame.busy(); }));
    // The new password reaches both the model and the session.
    EXPECT_EQ(withModel([](auto& m) { return m.password(); }), "fresh");
    EXPECT_EQ(core->session.accessPassword(), "fresh");
}

TEST_F(DeviceFlows, FlashDownloadingWritesTheConvertersImage) {
    MainFrame& frame = openWindow();
    const std::string image = files.file("image.bin");
    // The save answer picks filter 2, which the window is expected to remember in
    // frame.flash().filterIndex().
    prompter.saveAnswers.push_back(FileChoice{QString::fromStdString(image), 2});
    frame.command(cmd::FlashDownload);

    ASSERT_TRUE(waitShown(text::FlashDownloadDone));
    // A single progress dialog is shown for the whole download.
    EXPECT_EQ(watch.count("vandrel::FlashProgressDialog"), 1);
    // BIN is offered as the default suffix.
    EXPECT_EQ(prompter.saveRequests.at(0).defaultSuffix, QStringLiteral("BIN"));
    EXPECT_EQ(readAll(image), withModel([](auto& m) { return m.flashImage(); }));
    EXPECT_EQ(frame.flash().filterIndex(), 2);
    EXPECT_FALSE(frame.busy());
}

TEST_F(DeviceFlows, MonitoringShowsMarkersSendsTheMaskAndFollowsInTheStatusBar) {
    MainFrame& frame = openWindow();
    // MonitorTab leaves view 0 active; NextTab then brings view 1 to the front, the one the
    // monitor pane is used from.
    frame.command(cmd::MonitorTab);
    ASSERT_EQ(frame.activeView(), 0);
    frame.command(cmd::NextTab);
    ASSERT_EQ(frame.activeView(), 1);
    SystemMonitorPane* pane = frame.monitorPane();
    // Two check boxes are ticked before ctl1018 is pressed, and the model's monitor mask must then
    // read 0x11.
    pane->findChild<QCheckBox*>(QStringLiteral("ctl1010"))->click();
    pane->findChild<QCheckBox*>(QStringLiteral("ctl1011"))->click();
    pane->findChild<QPushButton*>(QStringLiteral("ctl1018"))->click();

    ASSERT_TRUE(
        waitFor([&] { return withModel([](auto& m) { return m.monitorMask(); }) == 0x11; }));
    const QPlainTextEdit* log = pane->findChild<QPlainTextEdit*>(QStringLiteral("ctl1021"));
    EXPECT_TRUE(waitFor([&] {
        // The log gets a start marker line once monitoring has begun.
        return log->toPlainText().contains(QStringLiteral("*** SYSTEM MONITORING STARTED ***"));
    }));
    EXPECT_TRUE(
        waitFor([&] { return frame.statusPanes()->text(2) == text(text::StatusMonitorOn); }));
    screenshot(&frame, QStringLiteral("main-monitoring"));

    // Queued before the stop, because stopping asks whether to save the log.
    prompter.answers.push_back(ResultNo); // do not save the log
    // The stop is pressed only once the frame is idle again.
    ASSERT_TRUE(waitFor([&] { return !frame.busy(); }));
    pane->findChild<QPushButton*>(QStringLiteral("ctl1019"))->click();
    ASSERT_TRUE(waitFor([&] { return !pane->monitoringOn(); }));
    EXPECT_TRUE(waitFor([&] {
        return log->toPlainText().contains(QStringLiteral("*** SYSTEM MONITORING STOPPED ***"));
    }));
    EXPECT_TRUE(shown(text::SaveLogQuestion));
    EXPECT_TRUE(
        waitFor([&] { return frame.statusPanes()->text(2) == text(text::StatusMonitorOff); }));
    EXPECT_FALSE(withModel([](auto& m) { return m.monitoring(); }));
}

TEST_F(DeviceFlows, ClosingWhileMonitoringSwitchesTheConvertersMonitoringOff) {
    MainFrame& frame = openWindow();
    frame.command(cmd::MonitorTab);
    SystemMonitorPane* pane = frame.monitorPane();
    pane->findChild<QPushButton*>(QStringLiteral("ctl1018"))->click();
    ASSERT_TRUE(waitFor([&] { return withModel([](auto& m) { return m.monitoring(); }); }));
    ASSERT_TRUE(waitFor([&] { return pane->monitoringOn() && !frame.busy(); }));

    // The off request goes out before the channel stops, and closing asks nothing about the log.
    const auto asked = prompter.messages.size();
    frame.close();
    // Polled, since the off request reaches the model after close returns.
    EXPECT_TRUE(waitFor([&] { return !withModel([](auto& m) { return m.monitoring(); }); }));
    EXPECT_FALSE(shown(text::SaveLogQuestion));
    EXPECT_EQ(prompter.messages.size(), asked);
}

class SilentRestart : public AppRig {
protected:
    void adjustModel(sim::ModelSettings& model) override {
        model.loaderDelay = std::chrono::hours(1); // accepts the reset, never comes back
    }
};

TEST_F(SilentRestart, TheWaitForARestartEndsWithAClearMessage) {
    // ManualTimerService replaces the core's timers before the window opens, so the restart wait
    // ends only when the test advances the clock.
    ManualTimerService clock;
    core->timers = &clock;
    MainFrame& frame = openWindow();
    bool bounded = false;
    // Once the converter has accepted the reset, only the bound of the wait is left to run.
    QTimer poll;
    // The clock is advanced once, and only when the wait dialog is up, all retries are used and
    // exactly one manual timer runs.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!bounded && frame.gateway().waitDialog() && core->session.retryCount() == kRetryLimit &&
            clock.running() == 1) {
            bounded = true;
            clock.advance(kRestartWaitMs);
        }
    });
    poll.start(5);
    frame.command(cmd::DeviceReset);
    // RestartTimedOut must be shown once the advanced clock ends the wait.
    ASSERT_TRUE(waitShown(text::RestartTimedOut));
    EXPECT_TRUE(bounded);
    EXPECT_TRUE(waitFor([&] { return !frame.gateway().waitDialog() && !frame.busy(); }));
    // The link pane ends at NoAnswer, yet no NoAnswer message is shown: the end of the restart
    // wait has its own message.
    EXPECT_EQ(frame.statusPanes()->text(1), text(text::StatusLinkNoAnswer));
    EXPECT_FALSE(shown(text::NoAnswer));
}
