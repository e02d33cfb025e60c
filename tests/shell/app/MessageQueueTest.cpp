// One message box at a time: the window's boxes wait for each other, in the order they were
// asked for, also when two flows tell something at the same moment.
#include "AppRig.h"

#include "language/TextIds.h"
#include "shell/app/CommandIds.h"
#include "shell/app/MessageQueue.h"

#include <QDialog>

#include <utility>

using namespace vandrel;

namespace {

MessageRequest box(const char* text) {
    MessageRequest request;
    request.text = QString::fromLatin1(text);
    request.style.buttons = MessageButtons::Ok;
    return request;
}

TEST(MessageQueue, OneBoxAtATimeInTheOrderAsked) {
    ScriptedPrompter screen;
    screen.holdShown = true;
    MessageQueue queue(screen);
    QWidget window;
    std::vector<int> answered;
    queue.show(box("first"), &window, [&](int) { answered.push_back(1); });
    queue.show(box("second"), &window, [&](int) { answered.push_back(2); });
    queue.show(box("third"), &window);
    ASSERT_EQ(screen.texts(), std::vector<QString>{QStringLiteral("first")});
    EXPECT_TRUE(queue.boxOpen());
    EXPECT_EQ(queue.waiting(), 2u);

    // The first is closed: its answer arrives, and only then the second opens.
    screen.releaseShown();
    EXPECT_EQ(answered, std::vector<int>{1});
    ASSERT_EQ(screen.texts().size(), 2u);
    EXPECT_EQ(screen.texts().back(), QStringLiteral("second"));

    screen.holdShown = false;
    screen.releaseShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.boxOpen(); }));
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
    EXPECT_EQ(screen.texts().back(), QStringLiteral("third"));
    EXPECT_EQ(queue.waiting(), 0u);
}

// A box the caller waits for runs the event loop while it is open; a report handled meanwhile
// that shows a box of its own waits until the first has been closed.
TEST(MessageQueue, ABoxShownMeanwhileWaitsForABoxTheCallerWaitsFor) {
    struct Screen : ScriptedPrompter {
        std::function<void()> whileOpen;
        int message(const MessageRequest& request) override {
            const int answer = ScriptedPrompter::message(request);
            if (whileOpen) {
                std::exchange(whileOpen, nullptr)();
            }
            return answer;
        }
    } screen;
    MessageQueue queue(screen);
    QWidget window;
    std::vector<QString> onScreenMeanwhile;
    bool reportAnswered = false;
    screen.whileOpen = [&] {
        queue.show(box("report"), &window, [&](int) { reportAnswered = true; });
        onScreenMeanwhile = screen.texts();
    };
    EXPECT_EQ(queue.message(box("question")), ResultOk);
    EXPECT_EQ(onScreenMeanwhile, std::vector<QString>{QStringLiteral("question")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reportAnswered; }));
    EXPECT_EQ(screen.texts(),
              (std::vector<QString>{QStringLiteral("question"), QStringLiteral("report")}));
}

TEST(MessageQueue, ABoxGoesWithItsWindow) {
    ScriptedPrompter screen;
    screen.holdShown = true;
    MessageQueue queue(screen);
    auto* dialog = new QDialog;
    QWidget window;
    queue.show(box("over the dialog"), dialog);
    queue.show(box("waits for the dialog's box"), dialog);
    queue.show(box("over the window"), &window);
    ASSERT_EQ(screen.texts().size(), 1u);
    // The dialog closes with its box still open: that box is gone, the one waiting for the
    // dialog has nobody to read it, and the window's box comes next.
    delete dialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.texts().size() == 2u; }));
    EXPECT_EQ(screen.texts().back(), QStringLiteral("over the window"));
    EXPECT_EQ(queue.waiting(), 0u);
}

class OneBoxAtATime : public AppRig {};

// A read is cut short by the converter restarting into a loader that waits for firmware: the
// read's message first, then the loader's, then the file dialog; never two at once.
TEST_F(OneBoxAtATime, ARestartIntoTheLoaderDuringAReadTellsOneThingAfterTheOther) {
    MainFrame& frame = openWindow();
    withModel([](auto& m) {
        sim::FaultSettings faults;
        faults.restarts.push_back({sim::RequestKind::ConfigRead, 2, sim::RestartHow::Firmware});
        m.setFaults(faults);
        return 0;
    });
    prompter.holdShown = true;
    const QString readStopped = format(text::ReadStoppedFormat, {text(text::ReasonRestart)});
    ASSERT_TRUE(frame.gateway().readConfiguration());
    ASSERT_TRUE(waitFor([&] { return shownText(readStopped); }));
    // The loader's message is due now, but waits for the open box.
    ASSERT_TRUE(waitFor([&] { return frame.messages().waiting() == 1u; }));
    EXPECT_FALSE(shown(text::ConverterWantsFirmware));
    EXPECT_TRUE(prompter.openRequests.empty());

    prompter.releaseShown();
    ASSERT_TRUE(waitShown(text::ConverterWantsFirmware));
    EXPECT_TRUE(prompter.openRequests.empty()) << "the file dialog follows the message";
    ASSERT_TRUE(waitFor([&] { return !prompter.openRequests.empty(); }));
    EXPECT_EQ(prompter.openRequests.front().title, text(text::FirmwareOpenTitle));
    // No file chosen: the loading is declined, which the last message says, and the window is
    // usable again.
    ASSERT_TRUE(waitFor([&] { return !frame.busy() && !frame.messages().boxOpen(); }));
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[0].text, readStopped);
    EXPECT_EQ(prompter.messages[1].text, text(text::ConverterWantsFirmware));
    EXPECT_EQ(prompter.messages[2].text, text(text::FlashLoadFailed));
}

} // namespace
