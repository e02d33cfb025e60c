// The demo port: the stand-in converter inside the program, behind the serial channel, driven by
// the real protocol engine. No pseudo-terminal and no second process.
#include "SessionRig.h"
#include "TempDir.h"

#include "link/QtTimerService.h"
#include "link/QueuedFrameHandler.h"
#include "link/SerialChannel.h"
#include "protocol/DeviceSession.h"
#include "sim/inprocess/DemoPortOptions.h"
#include "sim/inprocess/RoutedPortDevice.h"
#include "sim/inprocess/StandInPorts.h"
#include "sim/model/ConfigStore.h"
#include "sim/model/FlashStore.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace vandrel::sim {
namespace {

constexpr int kWaitMs = 20000;

// The record as the utility holds it: the converter keeps its tag the other way round.
ConfigImage asRecord(ConfigImage image) {
    // Only bytes 0 and 1 change places; the rest of the image is compared as is.
    std::swap(image[0], image[1]);
    return image;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A channel on the demo ports of `standIns` and the protocol engine on this thread, as the
// program has them.
class DemoLink {
public:
    // The session gets host, channel and timers before any frame can arrive; the link-state
    // handler guards its list with the mutex, which linkStates also takes to copy it.
    explicit DemoLink(StandInPorts& standIns) : channel(routedPortDevices(standIns)) {
        host.session = &session;
        SessionLinks links;
        links.host = &host;
        links.channel = &channel;
        links.timers = &timers;
        session.connect(links);
        channel.setLinkStateHandler([this](bool open) {
            std::lock_guard lock(mutex_);
            linkStates_.push_back(open);
        });
    }
    ~DemoLink() {
        // The channel stops before the session loses its links, so no frame reaches a session
        // without them.
        channel.stop();
        session.connect(SessionLinks{});
    }

    ChannelStartResult start(const QString& portName, std::uint32_t baudRate = 115200) {
        // Received frames are queued to context_'s thread, this one, and handed to the session
        // there.
        return channel.start(portName, baudRate, queuedFrameHandler(&context_, [this](auto f) {
                                 session.onFrameReceived(std::move(f));
                             }));
    }

    // Runs the operation `request` starts until it ends; none when it did not start or end.
    std::optional<OperationResult> run(const std::function<bool()>& request) {
        // Counting results before the request tells a new result from an earlier one; a request
        // returning false counts as not started.
        const std::size_t before = host.results.size();
        if (!request() || !QTest::qWaitFor([&] { return host.results.size() > before; }, kWaitMs)) {
            return std::nullopt;
        }
        return host.results.back();
    }
    std::optional<ConfigImage> readConfig() {
        const auto result = run([this] { return session.requestConfigRead(); });
        // Any outcome other than Done counts as a failed read.
        if (!result || result->outcome != Outcome::Done) {
            return std::nullopt;
        }
        return result->config;
    }

    std::vector<bool> linkStates() const {
        std::lock_guard lock(mutex_);
        return linkStates_;
    }

    SerialChannel channel;
    QtTimerService timers;
    rig::Host host;
    DeviceSession session;

private:
    QObject context_;
    mutable std::mutex mutex_;
    std::vector<bool> linkStates_;
};

unsigned lineRate(StandInConverter& converter) {
    return converter.withModel([](ConverterModel& m) { return m.link().faults().baudRate; });
}

ConfigImage heldConfig(StandInConverter& converter) {
    return converter.withModel([](ConverterModel& m) { return m.configImage(); });
}

TEST(DemoPort, AnswersTheEngineThroughTheChannelAtTheLinkSpeed) {
    StandInPorts standIns;
    DemoLink link(standIns);
    // demo: with nothing after the colon opens a converter with default options.
    ASSERT_TRUE(link.start(QStringLiteral("demo:")).started());
    const auto read = link.run([&] { return link.session.requestConfigRead(); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->outcome, Outcome::Done);
    // A fresh converter holds the factory image, which the host sees with its tag swapped.
    EXPECT_EQ(read->config, asRecord(ConfigStore::factoryImage()));
    ASSERT_TRUE(read->systemInfo);
    EXPECT_EQ(read->systemInfo->firmwareVersion, "2.14.0612");
    EXPECT_EQ(read->systemInfo->loaderVersion, "1.05");
    EXPECT_EQ(read->systemInfo->partition, 1);

    // The line runs at the speed the link sets, unless the port's options fix one.
    const auto converter = standIns.existing("demo:");
    ASSERT_TRUE(converter);
    EXPECT_EQ(lineRate(*converter), 115200u);
    // Starting again on the same name reaches the same converter and sets its line to the new
    // speed.
    ASSERT_TRUE(link.start(QStringLiteral("demo:"), 9600).started());
    EXPECT_EQ(lineRate(*converter), 9600u);
    // baud=0 in the name sets the rate itself, so the 9600 asked by the link is ignored and the
    // rate reads 0.
    ASSERT_TRUE(link.start(QStringLiteral("demo:baud=0"), 9600).started());
    EXPECT_EQ(lineRate(*standIns.existing("demo:baud=0")), 0u);
    EXPECT_TRUE(link.readConfig());
}

TEST(DemoPort, KeepsWhatItHoldsUntilItsPortsEndWhateverTheChannelDoes) {
    ConfigImage written = asRecord(ConfigStore::factoryImage());
    // Bytes 600 to 639 get 0x7A+i cut to a byte; for example i=600 gives 722, stored as 210.
    for (std::size_t i = 600; i < 640; ++i) {
        written[i] = static_cast<std::uint8_t>(0x7A + i); // framing values among them
    }
    {
        StandInPorts standIns;
        DemoLink link(standIns);
        ASSERT_TRUE(link.start(QStringLiteral("demo:")).started());
        const auto write = link.run([&] { return link.session.requestConfigWrite(written, true); });
        ASSERT_TRUE(write);
        EXPECT_EQ(write->outcome, Outcome::Done);
        EXPECT_EQ(write->readBack, ReadBack::Identical);

        // Stopped and started again, also under another spelling of the name: the same converter.
        link.channel.stop();
        // The converter keeps the image in its own byte order, so asRecord is applied again here,
        // while the read below returns the record form.
        EXPECT_EQ(heldConfig(*standIns.existing("demo:")), asRecord(written));
        ASSERT_TRUE(link.start(QStringLiteral("DEMO:")).started());
        EXPECT_EQ(link.readConfig(), written);
        // Name lookup ignores case, so both spellings give the same converter object.
        EXPECT_EQ(standIns.existing("DEMO:"), standIns.existing("demo:"));
    }
    // Another run of the program starts from the defaults.
    StandInPorts standIns;
    DemoLink link(standIns);
    ASSERT_TRUE(link.start(QStringLiteral("demo:")).started());
    EXPECT_EQ(link.readConfig(), asRecord(ConfigStore::factoryImage()));
}

TEST(DemoPort, IsHeldByOnePortAtATimeAndEachNameIsAConverterOfItsOwn) {
    StandInPorts standIns;
    DemoLink first(standIns);
    DemoLink second(standIns);
    ASSERT_TRUE(first.start(QStringLiteral("demo:")).started());
    // A second channel on a name already open is refused with AccessDenied and stays closed.
    const ChannelStartResult busy = second.start(QStringLiteral("demo:"));
    EXPECT_EQ(busy.open, PortOpenResult::AccessDenied);
    EXPECT_FALSE(second.channel.isOpen());

    // A different name with the same prefix is a separate converter, here with its partition and
    // firmware version set by options.
    ASSERT_TRUE(second.start(QStringLiteral("demo:partition=2,firmware-version=9.9")).started());
    const auto info = second.run([&] { return second.session.requestSystemInfo(); });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->outcome, Outcome::Done);
    EXPECT_EQ(second.session.firmwareVersion(), "9.9");
    EXPECT_EQ(second.session.activePartition(), 2);

    first.channel.stop();
    // Once the first channel stops, the name is free for the second.
    EXPECT_TRUE(second.start(QStringLiteral("demo:")).started());
}

TEST(DemoPort, OneChannelOpensDemoPortsAndSerialPortsInTurn) {
    StandInPorts standIns;
    DemoLink link(standIns);
    // Each name fails option parsing, which the channel reports as NotFound and leaves closed.
    for (const char* name : {"demo:no-such-option", "demo:password", "demo:link=x"}) {
        SCOPED_TRACE(name);
        const ChannelStartResult bad = link.start(QString::fromLatin1(name));
        EXPECT_EQ(bad.open, PortOpenResult::NotFound);
        EXPECT_FALSE(link.channel.isOpen());
    }
    ASSERT_TRUE(link.start(QStringLiteral("demo:")).started());
    // A name without the demo prefix goes to the serial ports, where this one is not found; the
    // same channel can still open a demo port afterwards.
    EXPECT_EQ(link.start(QStringLiteral("vandrel-no-such-port")).open, PortOpenResult::NotFound);
    ASSERT_TRUE(link.start(QStringLiteral("demo:")).started());
    EXPECT_TRUE(link.readConfig());
}

TEST(DemoPort, AnUnpluggedConverterIsLostAndFoundAgainByTheChannel) {
    StandInPorts standIns;
    DemoLink link(standIns);
    // The converter drops off the line after the first value and comes back after the second.
    ASSERT_TRUE(link.start(QStringLiteral("demo:unplug-after=0.2,replug-after=0.3")).started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.linkStates().size() >= 2; }, kWaitMs));
    // Exactly one loss then one recovery, after which the channel is open again without a new
    // start.
    EXPECT_EQ(link.linkStates(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(link.channel.isOpen());
    EXPECT_TRUE(link.readConfig());
}

TEST(DemoPort, WritesWhatItHoldsToTheNamedFilesWhenItsPortsEnd) {
    TempDir dir;
    // Names with spaces and letters beyond ASCII, given in UTF-8.
    const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"stand in \u00fc");
    std::filesystem::create_directory(folder);
    const std::filesystem::path config = folder / "config.bin";
    const std::filesystem::path flash = folder / std::filesystem::path(u8"flash \u00e9.bin");
    // Turns a path into a QString through its UTF-8 bytes, so the non-ASCII letters survive into
    // the port name.
    const auto utf8 = [](const std::filesystem::path& p) {
        const std::u8string text = p.u8string();
        return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                                 static_cast<qsizetype>(text.size()));
    };
    ConfigImage held{};
    {
        StandInPorts standIns;
        DemoLink link(standIns);
        // The save targets are named in the options; the password option goes into the held image.
        const QString name = QStringLiteral("demo:password=abc,save-config=%1,save-flash=%2")
                                 .arg(utf8(config), utf8(flash));
        ASSERT_TRUE(link.start(name).started());
        // The converter is looked up by the full name as given.
        held = heldConfig(*standIns.existing(name.toStdString()));
    }
    // The files are read only after StandInPorts went out of scope above, when the ports ended.
    const std::vector<std::uint8_t> savedConfig = fileBytes(config);
    EXPECT_EQ(savedConfig, std::vector<std::uint8_t>(held.begin(), held.end()));
    // Three bytes from offset 558 of the saved image hold the password given by the option.
    EXPECT_EQ(std::string(savedConfig.begin() + 558, savedConfig.begin() + 561), "abc");
    // The flash file is a 16 KiB firmware image carrying the default firmware version.
    EXPECT_EQ(fileBytes(flash), FlashStore::makeFirmwareImage(16 * 1024, "2.14.0612"));
}

// One parser input, whether it must parse, and an optional check of the parsed options.
struct OptionsCase {
    const char* name;
    bool valid;
    std::function<void(const DemoPortOptions&)> check = {};
};

TEST(DemoPortOptions, AreVandrelSimOptionsWithoutTheirDashes) {
    // The entries show that the prefix ignores case and empty items are skipped, that drop sets
    // both directions at once, and that options lacking their value or having no meaning inside
    // the program are refused.
    const OptionsCase cases[] = {
        {"demo:", true,
         [](const DemoPortOptions& o) {
             // Without options no line rate is set, boot is off and the model holds the factory
             // image.
             EXPECT_FALSE(o.lineRate);
             EXPECT_FALSE(o.sim.boot);
             EXPECT_EQ(o.sim.model.config, ConfigStore::factoryImage());
         }},
        {"Demo:boot,,", true, [](const DemoPortOptions& o) { EXPECT_TRUE(o.sim.boot); }},
        {"demo:drop=5,refuse=config-write:0x42:1,delay=20", true,
         [](const DemoPortOptions& o) {
             // One drop option sets the inbound and outbound rates alike.
             EXPECT_EQ(o.sim.faults.line.dropInEvery, 5u);
             EXPECT_EQ(o.sim.faults.line.dropOutEvery, 5u);
             ASSERT_EQ(o.sim.faults.refusals.size(), 1u);
             EXPECT_EQ(o.sim.faults.refusals[0].status, 0x42);
             EXPECT_EQ(o.sim.faults.line.answerDelay, std::chrono::milliseconds(20));
         }},
        {"demo:baud=9600", true, [](const DemoPortOptions& o) { EXPECT_EQ(o.lineRate, 9600u); }},
        {"demo:unplug-after=1.5", true,
         [](const DemoPortOptions& o) { EXPECT_EQ(o.sim.unplugAfter, 1.5); }},
        {"demo:password", false},      // a value comes after "=", never from the next option
        {"demo:password,boot", false}, // the same
        {"demo:link=/tmp/x", false},   // no meaning inside the program
        {"demo:help", false},
        {"demo:bogus", false},
        {"demo:drop=many", false},
        {"COM5", false},
    };
    // Checks run only on parsed options, and every failure must come with an error text.
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto options = parseDemoPortOptions(c.name, error);
        ASSERT_EQ(options.has_value(), c.valid) << error;
        if (options && c.check) {
            c.check(*options);
        }
        if (!options) {
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
} // namespace vandrel::sim
