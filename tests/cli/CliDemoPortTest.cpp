// vandrelctl on the demo port: the stand-in converter inside the tool, with no pseudo-terminal
// and no second process, so that these run wherever vandrelctl runs. What each command left in
// the stand-in comes from the files it writes when the tool ends.
#include "CliProcess.h"
#include "CliTestFiles.h"
#include "TempDir.h"

#include "config/AccessPassword.h"
#include "config/ConfigFile.h"
#include "sim/model/ConfigStore.h"
#include "sim/model/FlashStore.h"

#include <gtest/gtest.h>

namespace vandrel::testing {
namespace {

// The stand-in's configuration as the tool holds it after a read: its tag in memory order and
// the (empty) access password stamped.
ConverterConfig defaultRecord() {
    const sim::ConfigImage image = sim::ConfigStore::factoryImage();
    ConverterConfig record;
    std::copy(image.begin(), image.end(), record.bytes.begin());
    std::swap(record.bytes[0], record.bytes[1]);
    stampAccessPassword(record, "");
    return record;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Standard output with line ends as on Linux, whichever the platform writes.
QByteArray lines(QByteArray out) {
    return out.replace("\r\n", "\n");
}

struct DemoLine {
    const char* name;
    const char* options; // of the demo port: faults, the size of the FLASH image
    std::size_t flashSize;
    std::size_t firmwareSize;
};

class CliOnDemoPort : public ::testing::TestWithParam<DemoLine> {
protected:
    CliResult cli(const QStringList& args) { return runCli(dir.path().string(), args); }
    // The demo port with the line's options and `more`.
    QString port(const QString& more = {}) const {
        QString name = QStringLiteral("demo:") + QLatin1String(GetParam().options);
        if (!more.isEmpty()) {
            name += QLatin1Char(',') + more;
        }
        return name;
    }
    QStringList on(const QString& portName, const QStringList& args) const {
        return QStringList{QStringLiteral("-q"), QStringLiteral("-p"), portName} + args;
    }

    TempDir dir;
};

// Every transfer command, each in a run of its own, byte for byte against the stand-in.
TEST_P(CliOnDemoPort, EachCommandIsByteExactAgainstTheStandIn) {
    // info: the stand-in's versions and partition.
    CliResult r = cli(on(port(), {"info"}));
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(lines(r.out), QByteArray("firmware: 2.14.0612\nloader: 1.05\npartition: 1\n"));

    // read: the default configuration, with the system information.
    r = cli(on(port(), {"read", q(dir.file("read.dat"))}));
    ASSERT_EQ(r.status, 0) << r.err.constData();
    ConverterConfig record;
    DeviceInfo info;
    ASSERT_TRUE(loadConfigFile(dir.file("read.dat"), record, info));
    EXPECT_EQ(lineOrder(record), lineOrder(defaultRecord()));
    EXPECT_EQ(VersionTextString(info.firmwareVersion), "2.14.0612");
    EXPECT_EQ(VersionTextString(info.loaderVersion), "1.05");
    EXPECT_EQ(info.systemInfoNumber, 1);

    // write --verify: a changed record arrives byte for byte.
    const ConverterConfig changed = changedForWrite(record);
    ASSERT_EQ(WriteConfigFile(dir.file("write.dat"), changed, info), kConfigWritten);
    const QString saved = q(dir.file("config.bin"));
    r = cli(on(port(QStringLiteral("save-config=") + saved),
               {"write", q(dir.file("write.dat")), "--verify"}));
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(readFile(dir.file("config.bin")), lineOrder(changed));

    // flash: the firmware file becomes the stand-in's FLASH image.
    const QByteArray firmware = firmwareFile(GetParam().firmwareSize, "7.1.1");
    writeFile(dir.file("fw.bin"), firmware);
    r = cli(on(port(QStringLiteral("save-flash=") + q(dir.file("flash.bin"))),
               {"flash", q(dir.file("fw.bin"))}));
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(lines(r.out), QByteArray("firmware: 7.1.1\n"));
    EXPECT_EQ(readFile(dir.file("flash.bin")), firmware);

    // dump: each run starts from the stand-in's defaults, the firmware loaded before is gone.
    r = cli(on(port(), {"dump", q(dir.file("dump.bin"))}));
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(readFile(dir.file("dump.bin")),
              bytesOf(sim::FlashStore::makeFirmwareImage(GetParam().flashSize, "2.14.0612")));
}

INSTANTIATE_TEST_SUITE_P(Lines, CliOnDemoPort,
                         ::testing::Values(DemoLine{"clean", "", 16 * 1024, 8192},
                                           // Every loss costs a response time-out: less to send.
                                           DemoLine{"damaging",
                                                    "drop-in=17,drop-out=19,corrupt=23,garbage=3,"
                                                    "flash-size=2048",
                                                    2048, 2048}),
                         [](const ::testing::TestParamInfo<DemoLine>& info) {
                             return std::string(info.param.name);
                         });

struct DemoCase {
    const char* name;
    QStringList args;
    int status;
    const char* message; // part of stderr
};

class CliDemoPortSetUp : public ::testing::TestWithParam<DemoCase> {};

// The port's options set the stand-in up; a name that does not parse is a usage error.
TEST_P(CliDemoPortSetUp, EndsAsTheOptionsSay) {
    TempDir dir;
    const CliResult r = runCli(dir.path().string(), GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.err.constData();
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliDemoPortSetUp,
    ::testing::Values(
        DemoCase{"unknownOption", {"-p", "demo:bogus", "info"}, 2, "unknown option: --bogus"},
        DemoCase{"valueMissing", {"-p", "demo:password", "info"}, 2, "--password needs a value"},
        DemoCase{"passwordWanted", {"-p", "demo:password=old", "reset"}, 1, "--password"},
        DemoCase{
            "passwordGiven", {"-P", "old", "-p", "demo:password=old", "reset"}, 0, "runs again"},
        DemoCase{"refused",
                 {"-p", "demo:refuse=sysinfo:0x42", "info"},
                 1,
                 "refused the request (status 42)"},
        DemoCase{"silent",
                 {"-p", "demo:fail-from=sysinfo:1:silent", "info"},
                 4,
                 "did not answer (the request was sent 4 times)"}),
    [](const ::testing::TestParamInfo<DemoCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vandrel::testing
