// The program as `vandrel --demo` runs it: from the settings to the end of its event loop, on the
// stand-in converter inside it. No pseudo-terminal, so it runs wherever the program runs.
#include "ScriptedPrompter.h"
#include "TempDir.h"

#include "configview/ConfigDocument.h"
#include "language/LanguageManager.h"
#include "language/TextIds.h"
#include "settings/LinkSettings.h"
#include "settings/RegistryStore.h"
#include "shell/app/MainFrame.h"
#include "shell/app/ProgramRun.h"
#include "shell/app/StatusPanes.h"
#include "sim/model/ConfigStore.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vandrel;

namespace {

constexpr int kWaitMs = 20000;

MainFrame* shownMainFrame() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<MainFrame*>(widget); frame && frame->isVisible()) {
            return frame;
        }
    }
    return nullptr;
}

// What the window showed once it held the stand-in's configuration.
struct Seen {
    bool read = false;
    QString title;
    QString linkStatus;
    QString portTip;
    ConverterConfig record;
    std::size_t messages = 0; // shown before the window was closed
};

TEST(DemoRun, ShowsTheWindowAndReadsTheStandInWithoutStoringItsPort) {
    TempDir settings;
    RegistryStore::setFolder(QString::fromStdString(settings.path().string()));
    LanguageManager language;
    language.setLanguageFolders({QStringLiteral(VANDREL_SOURCE_DIR "/lang")});
    ScriptedPrompter prompter;
    // The start-up question: the configuration comes from the converter.
    prompter.dialogSteps.push_back([](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("ctl1"))->click();
        return dialog.result();
    });

    // Watches the window from its own event loop; closes it once it shows the configuration
    // read, or when nothing came in time.
    Seen seen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        MainFrame* frame = shownMainFrame();
        if (!frame || frame->document().source() != ConfigDocument::Source::Converter ||
            frame->busy()) {
            return;
        }
        watch.stop();
        seen.read = true;
        seen.title = frame->windowHandle()->title();
        seen.linkStatus = frame->statusPanes()->text(1);
        seen.portTip = frame->statusPanes()->pane(1)->toolTip();
        seen.record = frame->document().record();
        const QString folder = QStringLiteral(VANDREL_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        frame->grab().save(folder + QStringLiteral("/demo-run.png"));
        seen.messages = prompter.messages.size();
        // A configuration read from the converter is unsaved: closing asks, and is told No.
        prompter.answers.push_back(ResultNo);
        frame->close();
    });
    watch.start();
    // Should the window never show the configuration, the run ends all the same.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::quit(); });
    guard.start(kWaitMs);

    RunOptions options;
    options.demo = true;
    EXPECT_EQ(runProgram(language, prompter, options), 1);

    ASSERT_TRUE(seen.read);
    EXPECT_EQ(prompter.dialogs, std::vector<QString>{"vandrel::SourceChoiceDialog"});
    EXPECT_EQ(seen.messages, 0u);
    EXPECT_EQ(seen.title, language.Text(text::UntitledDocument) + QStringLiteral("* - ") +
                              language.Text(text::AppTitle));
    EXPECT_EQ(seen.linkStatus, language.Text(text::StatusLinkReady));
    EXPECT_EQ(seen.portTip, QStringLiteral("demo:"));

    ConverterConfig expected;
    const sim::ConfigImage image = sim::ConfigStore::factoryImage();
    std::copy(image.begin(), image.end(), expected.bytes.begin());
    std::swap(expected.bytes[0], expected.bytes[1]);
    EXPECT_EQ(seen.record.bytes, expected.bytes);

    LinkSettings stored;
    stored.load();
    EXPECT_TRUE(stored.portName.isEmpty());
    RegistryStore::setFolder(QString());
}

} // namespace
