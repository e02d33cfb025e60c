// The main window's rules that do not need a converter: command states, status texts, the menu
// descriptions, the timers and the command line.
#include "language/TextIds.h"
#include "link/QtTimerService.h"
#include "shell/app/Artwork.h"
#include "shell/app/CommandActions.h"
#include "shell/app/CommandIds.h"
#include "shell/app/CommandStates.h"
#include "shell/app/IdleUpdater.h"
#include "shell/app/MainFrame.h"
#include "shell/app/MenuDescription.h"
#include "shell/app/ProgramRun.h"
#include "shell/app/StatusPanes.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace vandrel;

namespace {

// One row of the command-state table: the test name, the inputs given to computeCommandStates and
// the seven states it must return, compared as a whole with ==.
struct StateCase {
    const char* name;
    CommandInputs inputs;
    CommandStates expected;
};

// Each row differs from another in a few fields, so it shows one rule. SelectionBehindConfig and
// MonitorFrontSelection differ only in the int field (0 against 1), and with 0 the fourth to sixth
// expected states fall to false.
const StateCase kStateCases[] = {
    {"EmptyViewConfigFront",
     {true, 0, false, false},
     {false, false, false, false, false, false, false}},
    {"OpenViewConfigFront",
     {false, 0, false, false},
     {true, true, true, false, false, false, false}},
    {"MonitorFrontNoSelection",
     {false, 1, false, true},
     {true, true, true, false, true, true, true}},
    {"MonitorFrontSelection", {true, 1, true, true}, {false, false, false, true, true, true, true}},
    // A selection only counts while the log is in front.
    {"SelectionBehindConfig",
     {true, 0, true, true},
     {false, false, false, false, false, false, true}},
    {"OtherTabFront", {false, -1, true, false}, {true, true, true, false, true, true, false}},
};

// The test is parameterised over kStateCases, so each row runs and is reported as its own test.
class CommandStateRules : public ::testing::TestWithParam<StateCase> {};

TEST_P(CommandStateRules, FollowTheDocumentAndTheFrontTab) {
    EXPECT_EQ(computeCommandStates(GetParam().inputs), GetParam().expected);
}

// The generator turns each row's name into the test suffix, so a failure names its row; gtest
// needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, CommandStateRules, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusTexts, LinkAndMonitorPanes) {
    struct Case {
        StatusInputs inputs;
        int link;
        int monitor;
    };
    // Read from the rows: the monitor text follows only the monitoring flag. The link text is
    // Closed whenever not running, Silent when running but not heard whatever failed says,
    // NoAnswer when running, heard and failed, and Ready when running, heard and not failed.
    const Case cases[] = {
        // running, failed, monitoring, heard
        {{false, false, false, true}, text::StatusLinkClosed, text::StatusMonitorOff},
        {{false, true, true, true}, text::StatusLinkClosed, text::StatusMonitorOn},
        {{true, false, false, true}, text::StatusLinkReady, text::StatusMonitorOff},
        {{true, true, true, true}, text::StatusLinkNoAnswer, text::StatusMonitorOn},
        // Open, but the converter never answered on it: given up or not, it is not "connected".
        {{true, false, false, false}, text::StatusLinkSilent, text::StatusMonitorOff},
        {{true, true, false, false}, text::StatusLinkSilent, text::StatusMonitorOff},
    };
    // Both functions take the same inputs, so each row checks the two panes together.
    for (const Case& c : cases) {
        EXPECT_EQ(linkStatusTextId(c.inputs), c.link);
        EXPECT_EQ(monitorStatusTextId(c.inputs), c.monitor);
    }
}

TEST(MenuDescriptions, EveryCommandOnceWithItsLabelAndIdAsData) {
    QWidget owner;
    CommandActions actions(&owner);
    QMenuBar* bar = buildMenuBar(mainMenuDescription(), actions, &owner);
    QStringList tops;
    // A multiset rather than a set, so a command placed in two menus counts twice and fails the
    // comparison below.
    std::multiset<int> commands;
    for (QAction* top : bar->actions()) {
        tops << top->text();
        for (QAction* action : top->menu()->actions()) {
            if (!action->isSeparator()) {
                // The id is read back from the action's data, so every item that is not a
                // separator must carry its command id there.
                commands.insert(action->data().toInt());
                EXPECT_FALSE(action->text().isEmpty());
            }
        }
    }
    // The top-level titles are compared literally with "1" to "4", in order.
    EXPECT_EQ(tops, (QStringList{"1", "2", "3", "4"}));
    // Twenty ids, each expected exactly once; a command added to the menus has to be added here as
    // well.
    const int expected[] = {cmd::FileNew,           cmd::FileOpen,          cmd::FileSave,
                            cmd::FileClose,         cmd::FileCompare,       cmd::RestoreBackup,
                            cmd::FileRecentFirst,   cmd::AppExit,           cmd::Port,
                            cmd::AccessPassword,    cmd::Language,          cmd::ReadBackAfterWrite,
                            cmd::ReviewBeforeWrite, cmd::BackupBeforeWrite, cmd::DeviceReset,
                            cmd::FlashLoad,         cmd::FlashDownload,     cmd::MonitorTab,
                            cmd::HelpIndex,         cmd::AppAbout};
    EXPECT_EQ(commands, std::multiset<int>(std::begin(expected), std::end(expected)));
}

TEST(Timers, FireOnceKilledNeverAndIdsAreNotReused) {
    QtTimerService timers;
    std::vector<TimerId> fired;
    // This timer and the next have the same 5 ms delay, so only the kill keeps the second from
    // firing.
    const TimerId first = timers.startTimer(5, [&](TimerId id) { fired.push_back(id); });
    const TimerId killed = timers.startTimer(5, [&](TimerId id) { fired.push_back(id); });
    timers.killTimer(killed);
    // A callback may start the next timer.
    const TimerId chain = timers.startTimer(1, [&](TimerId id) {
        fired.push_back(id);
        timers.startTimer(1, [&](TimerId next) { fired.push_back(next); });
    });
    // Waits up to two seconds for the three firings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 3; }, 2000));
    // A further 30 ms lets a late firing, such as the killed timer's, show up before the count is
    // checked again.
    QTest::qWait(30);
    ASSERT_EQ(fired.size(), 3u);
    // Three distinct ids among three firings means the timer started from a callback got neither
    // first's id nor chain's.
    const std::set<TimerId> ids(fired.begin(), fired.end());
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.count(first) == 1 && ids.count(chain) == 1);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), killed), 0);
    // Once all have fired nothing is left active, so a fired timer is dropped from the service's
    // count.
    EXPECT_EQ(timers.activeCount(), 0u);
    timers.killTimer(first); // expired: ignored
}

TEST(IdleUpdate, AFloodOfEventsGetsAFewPassesAndTheLastEventItsOwn) {
    QObject context;
    int passes = 0;
    constexpr std::chrono::milliseconds gap{100};
    // The queued calls below are posted to the same context object that is handed to IdleUpdater;
    // the checks hold it to about one pass per 100 ms gap.
    IdleUpdater idle([&] { ++passes; }, &context, gap);
    // A posted call every millisecond for over half a second, as frames from the line come.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) {
        QMetaObject::invokeMethod(
            &context, [] {}, Qt::QueuedConnection);
        QTest::qWait(1);
    }
    // With about 600 ms elapsed and a 100 ms gap this allows 600 / 100 + 1 = 7 passes, although
    // the loop posted about 600 calls.
    EXPECT_LE(passes, clock.elapsed() / gap.count() + 1);
    // At least two passes means the flood did not hold every pass back until it ended.
    EXPECT_GE(passes, 2);
    // An event after the last pass still gets one.
    const int before = passes;
    QMetaObject::invokeMethod(
        &context, [] {}, Qt::QueuedConnection);
    // sendPostedEvents delivers the queued call at once, so armed() can be checked right away; the
    // pass itself may come later, within two seconds.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(idle.armed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return passes > before; }, 2000));
}

TEST(CommandLine, DemoHelpVersionAndOneFileOtherwiseAnError) {
    struct Case {
        QStringList arguments;
        bool valid;
        bool demo;
        bool help;
        bool version;
        QString file = {};
    };
    // Read from the rows: options may come before or after the file, and a repeated --demo is
    // accepted. Short and long forms match, and --demon is not taken for --demo. After "--" an
    // argument starting with "-" is a file, and a second file or an empty argument is an error.
    const Case cases[] = {
        {{}, true, false, false, false},
        {{"--demo"}, true, true, false, false},
        {{"--demo", "--demo"}, true, true, false, false},
        {{"--help"}, true, false, true, false},
        {{"-h"}, true, false, true, false},
        {{"--version"}, true, false, false, true},
        {{"-v", "--demo"}, true, true, false, true},
        {{"--demon"}, false, false, false, false},
        {{"site1.DAT"}, true, false, false, false, "site1.DAT"},
        {{"--demo", "/tmp/site1.DAT"}, true, true, false, false, "/tmp/site1.DAT"},
        {{"/tmp/site1.DAT", "--demo"}, true, true, false, false, "/tmp/site1.DAT"},
        {{"--", "-odd.dat"}, true, false, false, false, "-odd.dat"},
        {{"a.dat", "b.dat"}, false, false, false, false}, // one document at a time
        {{""}, false, false, false, false},
    };
    for (const Case& c : cases) {
        QString error;
        const auto options = parseRunOptions(c.arguments, error);
        // ASSERT stops at the first row whose validity is wrong, and the joined arguments name
        // that row in the output.
        ASSERT_EQ(options.has_value(), c.valid) << qPrintable(c.arguments.join(' '));
        if (options) {
            EXPECT_EQ(options->demo, c.demo);
            EXPECT_EQ(options->help, c.help);
            EXPECT_EQ(options->version, c.version);
            EXPECT_EQ(options->file, c.file);
        } else {
            // A rejected command line must come with a non-empty error text.
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_TRUE(runUsage().contains(QStringLiteral("--demo")));
    EXPECT_TRUE(runUsage().contains(QStringLiteral("[FILE]")));
    // The version line is the program name, a space, the build's VANDREL_VERSION and a newline.
    EXPECT_EQ(runVersion(), QStringLiteral("vandrel " VANDREL_VERSION "\n"));
}

} // namespace

namespace {

TEST(DesktopEntry, StartsTheProgramWithItsShippedIconAndOpensConfigurationFiles) {
    // The entry is read from the source tree through VANDREL_SOURCE_DIR.
    QFile file(QStringLiteral(VANDREL_SOURCE_DIR "/resources/app/vandrel.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    QMap<QString, QString> keys;
    // The first line must be the group header, so only the lines after it are parsed as key=value
    // pairs.
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf('=');
        // eq > 0 skips lines without '=' and lines that begin with it; lines starting with '#' are
        // skipped even when they hold '='.
        if (eq > 0 && !line.startsWith('#')) {
            // A key given twice fails here and names the line, since insert would keep only the
            // later value.
            EXPECT_FALSE(keys.contains(line.left(eq))) << qPrintable(line);
            keys.insert(line.left(eq), line.mid(eq + 1));
        }
    }
    EXPECT_EQ(keys.value("Type"), QStringLiteral("Application"));
    // A file manager passes the one file the user opened.
    EXPECT_EQ(keys.value("Exec"), QStringLiteral("vandrel %f"));
    EXPECT_EQ(keys.value("MimeType"), QStringLiteral("application/x-vandrel-config;"));
    EXPECT_FALSE(keys.value("Name").isEmpty());
    EXPECT_TRUE(keys.value("Categories").endsWith(';'));
    // The Icon value is a bare name; the test builds resources/app/<name>.svg from it and expects
    // SVG content there.
    QFile icon(QStringLiteral(VANDREL_SOURCE_DIR "/resources/app/") + keys.value("Icon") +
               QStringLiteral(".svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_TRUE(icon.readAll().contains("<svg"));
}

TEST(Artwork, ToolbarImagesHaveTheirOwnDisabledLookAndFollowThePixelRatio) {
    for (const int id :
         {cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::FileCompare, cmd::HelpIndex}) {
        const QIcon icon = artwork::toolbarIcon(id, 2.0);
        ASSERT_FALSE(icon.isNull());
        const QSize size(artwork::kToolbarImageSize, artwork::kToolbarImageSize);
        // At pixel ratio 2.0 a kToolbarImageSize square comes back as an image twice that size on
        // each side, which the next check expects.
        const QImage normal = icon.pixmap(size, 2.0, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(size, 2.0, QIcon::Disabled).toImage();
        EXPECT_EQ(normal.size(), size * 2);
        // The disabled image must differ from the normal one, so each toolbar image needs a
        // distinct disabled look.
        EXPECT_NE(normal, disabled);
    }
    // AppAbout gets a null icon, so not every command has a toolbar image.
    EXPECT_TRUE(artwork::toolbarIcon(cmd::AppAbout, 1.0).isNull());
    EXPECT_EQ(artwork::logo(1.0).size(), QSize(artwork::kLogoWidth, artwork::kLogoHeight));
}

} // namespace

namespace {

TEST(FirstRun, TheWindowTakesTwoThirdsOfTheScreenCentred) {
    // Worked: 1920 × 1080 gives 1280 × 720, placed at ((1920 − 1280) / 2, (1080 − 720) / 2) =
    // (320, 180); the second screen, 1200 × 900 at (1920, 30), gives 800 × 600 at (1920 + 200, 30
    // + 150) = (2120, 180).
    EXPECT_EQ(firstRunGeometry(QRect(0, 0, 1920, 1080)), QRect(320, 180, 1280, 720));
    EXPECT_EQ(firstRunGeometry(QRect(1920, 30, 1200, 900)), QRect(2120, 180, 800, 600));
    // A small screen still gets the window's smallest size.
    const QRect small = firstRunGeometry(QRect(0, 0, 480, 400));
    EXPECT_EQ(small.size(), QSize(MainFrame::kMinWidth, MainFrame::kMinHeight));
}

} // namespace
