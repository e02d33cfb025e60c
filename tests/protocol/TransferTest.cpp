/*
 * Exercises the device session's transfers: configuration read and write, the firmware header
 * check, FLASH loading and FLASH downloading. Each test drives a SessionRig, which hands frames to
 * the session through deliver, records the frames the session sends, the progress codes and
 * results it posts to the host and its trace lines, and runs a simulated clock. When a
 * ScriptedConverter is attached it answers the session's requests by itself as the clock runs;
 * tests without one deliver every answer by hand, step by step. The helpers at the top build
 * patterned buffers and pick values out of the host's records for the assertions.
 */
#include "FileSizeLimit.h"
#include "ScriptedConverter.h"
#include "SessionRig.h"
#include "TempDir.h"
#include "TestFiles.h"

#include "protocol/DeviceSession.h"
#include "protocol/FirmwareFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vandrel;
using rig::Bytes;
using rig::SessionRig;
using Posts = std::vector<std::pair<SessionProgress, int>>;

namespace {

// Byte i is i*13+seed cut to 8 bits, so seed 3 gives 03 10 1D 2A ...; neighbouring bytes always
// differ, which makes a swapped, shifted or missing byte show up when whole buffers are compared.
Bytes patterned(std::size_t n, int seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 13 + seed);
    }
    return b;
}

// The configuration of the last read that completed.
ConfigImage lastRead(const rig::Host& host) {
    // Results are searched newest first, so a later read hides an earlier one; results without a
    // configuration, such as a refused read, are skipped, which is how the refused-read check
    // further down still finds the earlier image.
    for (auto it = host.results.rbegin(); it != host.results.rend(); ++it) {
        if (it->kind == OperationKind::ConfigRead && it->config) {
            return *it->config;
        }
    }
    // ADD_FAILURE is non-fatal: the test goes on and compares against a default image, so one
    // missing read does not hide the assertions that follow.
    ADD_FAILURE() << "no read completed";
    return ConfigImage{};
}

// Keeps the values of every posting of the given code in the order they were posted, so a test can
// check both how many there were and their sequence.
std::vector<int> progressOf(const rig::Host& host, SessionProgress code) {
    std::vector<int> values;
    for (const auto& [c, v] : host.posted) {
        if (c == code) {
            values.push_back(v);
        }
    }
    return values;
}

TEST(ConfigTransfer, ReadsFivePacketsAndSwapsTheTag) {
    SessionRig r;
    ScriptedConverter conv(r);
    // 640 bytes is five packets of 128, matching the five ConfigReadSent postings expected below.
    conv.configMemory = patterned(640, 3);
    conv.configMemory[0] = 0x18; // tag 0x1862, most significant byte first on the wire
    conv.configMemory[1] = 0x62;
    ASSERT_TRUE(r.session.requestConfigRead());
    r.clock.runUntilIdle();

    // The expected image differs from the converter's memory only in its first two bytes, which
    // the read swaps.
    Bytes expected = conv.configMemory;
    std::swap(expected[0], expected[1]);
    const ConfigImage read = lastRead(r.host);
    EXPECT_EQ(Bytes(read.begin(), read.end()), expected);
    // One ConfigReadSent posting per packet, each carrying the value 0.
    EXPECT_EQ(progressOf(r.host, SessionProgress::ConfigReadSent), std::vector<int>(5, 0));
    EXPECT_EQ(r.host.count(SessionProgress::ConfigReadEnded, 1), 1);
    // The system information follows at once.
    EXPECT_EQ(r.host.count(SessionProgress::SystemInfoEnded, 1), 1);
    EXPECT_EQ(r.session.firmwareVersion(), "FW2");
    EXPECT_EQ(r.session.state(), SessionState::Ready);
    EXPECT_EQ(r.session.operation(), OperationKind::None);
    // One result: the configuration and the system information beside it.
    ASSERT_EQ(r.host.results.size(), 1u);
    EXPECT_EQ(r.host.results[0].outcome, Outcome::Done);
    ASSERT_TRUE(r.host.results[0].systemInfo);
    EXPECT_EQ(r.host.results[0].systemInfo->firmwareVersion, "FW2");
    EXPECT_EQ(r.host.results[0].systemInfo->loaderVersion, "L1");
    EXPECT_EQ(r.host.results[0].systemInfo->partition, 1);
    // Each packet leaves its own trace line, numbered from 0 to 4.
    for (int p = 0; p < 5; ++p) {
        EXPECT_NE(std::find(r.trace.lines.begin(), r.trace.lines.end(),
                            "Read configuration data (packet:" + std::to_string(p) + ")"),
                  r.trace.lines.end());
    }
    // One frame more than the five packet requests.
    EXPECT_EQ(r.channel.sent.size(), 6u);
}

TEST(ConfigTransfer, WritesFivePacketsAndSwapsTheTag) {
    SessionRig r;
    ScriptedConverter conv(r);
    // The image holds the tag as 0x62 0x18; the converter must end up with 0x18 0x62, the same
    // order the read test puts in its memory.
    Bytes record = patterned(640, 9);
    record[0] = 0x62;
    record[1] = 0x18;
    ConfigImage image;
    std::copy(record.begin(), record.end(), image.begin());
    ASSERT_TRUE(r.session.requestConfigWrite(image));
    r.clock.runUntilIdle();

    Bytes wire = record;
    std::swap(wire[0], wire[1]);
    EXPECT_EQ(conv.configMemory, wire);
    EXPECT_EQ(progressOf(r.host, SessionProgress::ConfigWriteSent), std::vector<int>(5, 0));
    EXPECT_EQ(r.host.count(SessionProgress::ConfigWriteEnded, 1), 1);
    EXPECT_EQ(r.session.state(), SessionState::Ready);
    // The reset follows the last packet; the write ends once the converter is back.
    ASSERT_EQ(r.channel.sent.size(), 7u) << "five packets, the reset, the restart's reply";
    // The sixth and seventh frames are compared byte for byte as hex text, after the five packet
    // writes.
    EXPECT_EQ(rig::hex(r.channel.sent[5]), "A1 05 81 00 88 01 00 50");
    EXPECT_EQ(rig::hex(r.channel.sent[6]), "A2 03 14 01 01 45");
    ASSERT_EQ(r.host.results.size(), 1u);
    EXPECT_EQ(r.host.results[0].outcome, Outcome::Done);
    EXPECT_TRUE(r.host.results[0].written);
    // Only a write was requested, so no read-back result is reported.
    EXPECT_EQ(r.host.results[0].readBack, ReadBack::NotAsked);
}

TEST(ConfigTransfer, ShortPacketAndRefusals) {
    // A short read answer is stored as 128 bytes, the missing part zero.
    SessionRig r;
    // No ScriptedConverter here: each answer is delivered by hand, one step at a time.
    r.session.requestConfigRead();
    r.deliver(0xA2, {{0x42, Bytes(128, 0xEE)}});
    // The second packet carries only three bytes, which land at 128..130; 131..255 stay zero.
    r.deliver(0xA2, {{0x42, {1, 2, 3}}});
    // Two packets taken so far, so the next expected is packet 2.
    EXPECT_EQ(r.session.packetNumber(), 2);
    for (int packet = 2; packet < 5; ++packet) {
        r.deliver(0xA2, {{0x42, Bytes(128, 0xEE)}});
    }
    ASSERT_EQ(r.host.count(SessionProgress::ConfigReadEnded, 1), 1);
    // The configuration is looked up only after this further answer with field 0x15, the system
    // information that the first test shows sharing one result with the configuration.
    r.deliver(0xA2, {{0x15, {'F'}}});
    const ConfigImage read = lastRead(r.host);
    // Worked through: packet 1 starts at 128, so bytes 1 and 3 of the short answer sit at 128 and
    // 130, the padding starts at 131 and reaches 255, and packet 2's 0xEE starts at 256.
    EXPECT_EQ(read[128], 1);
    EXPECT_EQ(read[130], 3);
    EXPECT_EQ(read[131], 0);
    EXPECT_EQ(read[255], 0);
    EXPECT_EQ(read[256], 0xEE);

    // A read that fails half-way leaves the configuration read before as it was.
    r.session.requestConfigRead();
    // One packet of 0x11 is taken, then four refusals follow; none of the 0x11 bytes may reach the
    // earlier image.
    r.deliver(0xA2, {{0x42, Bytes(128, 0x11)}});
    for (int i = 0; i < 4; ++i) {
        r.deliver(0xA3, {{0x71, {0x01}}});
    }
    // The value 2 is the one the read ending posts when refused, as opposed to 1 for a completed
    // read.
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::ConfigReadEnded, 2));
    ASSERT_TRUE(r.host.lastResult());
    EXPECT_EQ(r.host.lastResult()->outcome, Outcome::Refused);
    EXPECT_FALSE(r.host.lastResult()->config) << "no half-read configuration comes back";
    EXPECT_EQ(lastRead(r.host), read);

    // Refused three more times: the fourth refusal fails with the status text.
    for (bool writing : {false, true}) {
        SCOPED_TRACE(writing);
        SessionRig f;
        writing ? f.session.requestConfigWrite(ConfigImage{}) : f.session.requestConfigRead();
        for (int i = 0; i < 4; ++i) {
            // Without a converter nothing answers: the first request plus three repeats gives the
            // four frames counted below.
            f.deliver(0xA3, {{0x71, {0x01, 0x55}}});
        }
        EXPECT_EQ(f.channel.sent.size(), 4u);
        // The status bytes of the last refusal are kept and shown as space-separated hex.
        EXPECT_EQ(f.session.resultHex(), "01 55");
        EXPECT_EQ(f.host.last(), std::make_pair(writing ? SessionProgress::ConfigWriteEnded
                                                        : SessionProgress::ConfigReadEnded,
                                                2));
        EXPECT_EQ(f.session.state(), SessionState::Ready);
        EXPECT_EQ(f.session.operation(), OperationKind::None);
        // A timer id of 0 means no timer is armed after the operation ends.
        EXPECT_EQ(f.session.timerId(), 0u);
        // Answers of the other transfer, and stray frames, are ignored.
        f.session.requestConfigRead();
        // A write acknowledgement (field 0x41) during a read and a read packet in a frame of
        // another type must both be dropped.
        f.deliver(0xA2, {{0x41, {}}});
        f.deliver(0xA1, {{0x42, Bytes(128)}});
        EXPECT_EQ(f.session.packetNumber(), 0);
        // The read's own timer stays armed, still waiting for a real answer.
        EXPECT_NE(f.session.timerId(), 0u);
    }
}

// An answer that names an address other than the outstanding step's is late: it is traced and
// changes nothing. The answer that names the right address then goes on as usual.
TEST(Transfers, StaleAnswersChangeNothing) {
    // Each case names how to start the operation, a stale answer, the trace line it must leave and
    // the answer that is then accepted.
    struct StaleCase {
        const char* name;
        std::function<void(SessionRig&, const TempDir&)> start;
        std::vector<rig::Field> stale;
        const char* line;
        std::vector<rig::Field> right;
    };
    // Starts a loading and delivers the start's acceptance (field 0x21) and the acknowledgement of
    // chunk 0, so chunk 0x80 is outstanding, or, for a 128-byte file, the stop is already out.
    const auto loading = [](SessionRig& r, const TempDir& dir, std::size_t size) {
        testfiles::write(dir.file("fw.bin"), patterned(size, 1));
        r.session.startFlashLoading(dir.file("fw.bin"));
        r.deliver(0xA2, {{0x21, {}}});
        r.deliver(0xA2, {{0x26, {0, 0, 0}}});
    };
    const StaleCase cases[] = {
        {"configuration read",
         [](auto& r, auto&) {
             r.session.requestConfigRead();
             // Packet 0 at address 038000 is taken, so 038080 is outstanding and a second answer
             // naming 038000 is stale.
             r.deliver(0xA2, {{0x42, Bytes(128, 1)}, {0x46, {0x03, 0x80, 0x00}}});
         },
         {{0x42, Bytes(128, 9)}, {0x46, {0x03, 0x80, 0x00}}},
         "Stale answer ignored (address 038000)",
         {{0x42, Bytes(128, 2)}, {0x46, {0x03, 0x80, 0x80}}}},
        {"configuration write",
         [](auto& r, auto&) {
             r.session.requestConfigWrite(ConfigImage{});
             r.deliver(0xA2, {{0x41, {}}, {0x46, {0x03, 0x80, 0x00}}});
         },
         {{0x41, {}}, {0x46, {0x03, 0x80, 0x00}}},
         "Stale answer ignored (address 038000)",
         {{0x41, {}}, {0x46, {0x03, 0x80, 0x80}}}},
        {"chunk acknowledgement",
         [&](auto& r, auto& dir) { loading(r, dir, 1024); },
         {{0x26, {0, 0, 0}}},
         "Stale answer ignored (address 000000)",
         {{0x26, {0, 0, 0x80}}}},
        {"last chunk acknowledged again once the stop is out",
         [&](auto& r, auto& dir) { loading(r, dir, 128); },
         {{0x26, {0, 0, 0}}},
         "Stale answer ignored (address 000000)",
         {{0x29, {}}}},
        {"image block",
         [](auto& r, auto& dir) {
             // Field 0x24 gives the size as 0x380; by the rule traced in the malformed-block test
             // that is 0x380 + 128 = 1024 bytes. Block 0 is then taken, leaving block 0x80
             // outstanding.
             r.session.startFlashDownloading(dir.file("image.bin"));
             r.deliver(0xA2, {{0x24, {0, 0x03, 0x80}}});
             r.deliver(0xA2, {{0x42, Bytes(128, 1)}, {0x46, {0, 0, 0}}});
         },
         {{0x42, Bytes(128, 9)}, {0x46, {0, 0, 0}}},
         "Stale answer ignored (address 000000)",
         {{0x42, Bytes(128, 2)}, {0x46, {0, 0, 0x80}}}},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SessionRig r;
        c.start(r, dir);
        // Part of the step's time runs off first, so the later timeout check shows whether the
        // stale answer restarted the timer.
        r.clock.advance(400);
        const std::size_t sent = r.channel.sent.size();
        const std::size_t posted = r.host.posted.size();
        const TimerId timer = r.session.timerId();
        const std::int32_t packet = r.session.packetNumber();
        const std::int32_t offset = r.session.flashOffset();
        // Only the download case creates image.bin; in every other case the size stays 0 and the
        // stored-size check is skipped.
        const std::uintmax_t imageSize = std::filesystem::exists(dir.file("image.bin"))
                                             ? testfiles::read(dir.file("image.bin")).size()
                                             : 0;

        FramePtr stale = frameCreate(0xA2);
        for (const rig::Field& f : c.stale) {
            // Field lengths are cast to 8 bits, so each value must stay under 256 bytes; all
            // values here are at most 128.
            frameAddField(*stale, f.tag, static_cast<std::uint8_t>(f.value.size()), f.value.data());
        }
        frameSeal(*stale);
        r.deliver(std::move(stale));
        // The trace names the stale address as six hex digits.
        EXPECT_EQ(r.trace.lines.back(), c.line);
        EXPECT_EQ(r.channel.sent.size(), sent) << "no next request";
        EXPECT_EQ(r.host.posted.size(), posted);
        EXPECT_EQ(r.session.timerId(), timer) << "the timer keeps running";
        // The remaining time after the 400 ms already run off must be unchanged, so the stale
        // answer did not restart the timer.
        EXPECT_EQ(r.timeout(), 600);
        EXPECT_EQ(r.session.packetNumber(), packet);
        EXPECT_EQ(r.session.flashOffset(), offset);
        if (imageSize) {
            EXPECT_EQ(testfiles::read(dir.file("image.bin")).size(), imageSize) << "not stored";
        }

        FramePtr right = frameCreate(0xA2);
        for (const rig::Field& f : c.right) {
            frameAddField(*right, f.tag, static_cast<std::uint8_t>(f.value.size()), f.value.data());
        }
        frameSeal(*right);
        r.deliver(std::move(right));
        // Any new posting shows the answer naming the right address was taken.
        EXPECT_NE(r.host.posted.size(), posted) << "the right answer goes on";
    }
    // Nothing of the stale read answer reached the image.
    SessionRig r;
    r.session.requestConfigRead();
    r.deliver(0xA2, {{0x42, Bytes(128, 1)}, {0x46, {0x03, 0x80, 0x00}}});
    // Stale: the same address as packet 0, now filled with 9.
    r.deliver(0xA2, {{0x42, Bytes(128, 9)}, {0x46, {0x03, 0x80, 0x00}}});
    for (std::uint8_t packet = 1; packet < 5; ++packet) {
        // Packet p names address 03, 0x80 + p/2, and 0x80 for odd p or 0 for even p: p=1 gives
        // 038080, p=2 038100, p=3 038180, p=4 038200, each filled with p+1.
        r.deliver(0xA2, {{0x42, Bytes(128, static_cast<std::uint8_t>(packet + 1))},
                         {0x46,
                          {0x03, static_cast<std::uint8_t>(0x80 + packet / 2),
                           static_cast<std::uint8_t>(packet % 2 ? 0x80 : 0)}}});
    }
    ASSERT_EQ(r.host.count(SessionProgress::ConfigReadEnded, 1), 1);
    r.deliver(0xA2, {{0x15, {'F'}}});
    const ConfigImage read = lastRead(r.host);
    for (std::size_t packet = 0; packet < 5; ++packet) {
        // Byte 5 of packet 0 is 1, not 9, so the stale answer never overwrote it.
        EXPECT_EQ(read[packet * 128 + 5], packet + 1) << packet;
    }
}

TEST(FirmwareFile, HeaderCheck) {
    // Each case damages a valid 294-byte firmware file and gives the expected verdict and the
    // version text expected back.
    struct HeaderCase {
        const char* name;
        std::function<void(Bytes&)> damage;
        bool accepted;
        const char* version;
    };
    // The version text comes back even when the header is refused for damage inside the header,
    // and stays empty when the file is too short to hold one.
    const HeaderCase cases[] = {
        {"valid", [](Bytes&) {}, true, "V2.10"},
        {"maker text continued at 275", [](Bytes& b) { b[275] = 'x'; }, false, "V2.10"},
        {"byte 276", [](Bytes& b) { b[276] = 1; }, false, "V2.10"},
        {"byte 293", [](Bytes& b) { b[293] = 1; }, false, "V2.10"},
        {"maker case", [](Bytes& b) { b[256] = 'q'; }, false, "V2.10"},
        {"sixteen-character version",
         [](Bytes& b) { std::fill(b.begin() + 277, b.begin() + 293, 'z'); }, true,
         "zzzzzzzzzzzzzzzz"},
        {"too short", [](Bytes& b) { b.resize(293); }, false, ""},
    };
    TempDir dir;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so each damage is tested alone.
        Bytes file = testfiles::firmware(294);
        c.damage(file);
        testfiles::write(dir.file("fw.bin"), file);
        std::string version;
        EXPECT_EQ(checkFirmwareHeader(dir.file("fw.bin"), version), c.accepted);
        EXPECT_EQ(version, c.version);
    }
    std::string version;
    // A missing file is refused, and the check must not create it.
    EXPECT_FALSE(checkFirmwareHeader(dir.file("missing.bin"), version));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.bin"))) << "no file is left behind";
}

TEST(FlashLoading, UserStartedLoadsTheWholeFile) {
    TempDir dir;
    // 294 bytes is three chunks of 128: 128, 128 and 38 bytes.
    const Bytes fw = testfiles::firmware(294);
    testfiles::write(dir.file("fw.bin"), fw);
    SessionRig r;
    ScriptedConverter conv(r);
    ASSERT_TRUE(r.session.startFlashLoading(dir.file("fw.bin")));
    EXPECT_EQ(r.session.flashTotal(), 294);
    EXPECT_EQ(r.session.operation(), OperationKind::FlashLoading);
    EXPECT_FALSE(r.session.awaitingFirmware());
    r.clock.runUntilIdle();

    Bytes expected = fw;
    // 294 + 90 = 384, three whole chunks; the padding the converter shows is 0xFF.
    expected.resize(384, 0xFF); // three chunks, the last 90 bytes erased
    EXPECT_EQ(conv.firmware(), expected);
    EXPECT_EQ(progressOf(r.host, SessionProgress::FlashChunkSent),
              (std::vector<int>{43, 87, 130, 100}));
    // Two FlashStartSent postings, both with value 0.
    EXPECT_EQ(progressOf(r.host, SessionProgress::FlashStartSent), (std::vector<int>{0, 0}));
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 1));
    EXPECT_EQ(r.trace.lines.back(), "Stop FLASH loading");
    EXPECT_EQ(r.session.state(), SessionState::Ready);
    EXPECT_EQ(r.session.operation(), OperationKind::None);
    // The total is reset once the loading ends.
    EXPECT_EQ(r.session.flashTotal(), 0);
    // Loading only reads the firmware file; it must still be there afterwards.
    EXPECT_TRUE(std::filesystem::exists(dir.file("fw.bin"))) << "the firmware file stays";
}

// The loader asks for firmware: the start goes out at once, a chunk only once the host has handed
// over the file the user confirmed, whether before or after the converter took the start.
TEST(FlashLoading, ConverterStartedWaitsForTheHostsFile) {
    // Covers the file arriving after the converter took the start and before it did.
    for (const bool acceptedFirst : {true, false}) {
        SCOPED_TRACE(acceptedFirst ? "accepted, then the file" : "the file, then accepted");
        TempDir dir;
        const Bytes fw = testfiles::firmware(300);
        testfiles::write(dir.file("fw.bin"), fw);
        SessionRig r;
        ScriptedConverter conv(r);
        // A 500 ms delay gives the file room to be supplied before the converter answers the
        // start.
        conv.delayMs = 500;
        // Supplying a file while no loader has asked is refused.
        EXPECT_FALSE(r.session.supplyFirmware(dir.file("fw.bin"))) << "nothing asks for one";
        // The loader's request for firmware, in a frame of type 0xA1 with fields 0x11 and 0x71.
        r.deliver(0xA1, {{0x11, {0x01}}, {0x71, {0x9F}}});
        EXPECT_EQ(r.host.count(SessionProgress::LoaderWaitsForFirmware, 0), 1);
        EXPECT_TRUE(r.session.awaitingFirmware());
        if (acceptedFirst) {
            // With the start taken and no file yet, the session waits in FlashLoading with no
            // timer and no chunk sent, still asking for the file.
            r.clock.runUntilIdle();
            EXPECT_EQ(r.session.state(), SessionState::FlashLoading);
            EXPECT_EQ(r.session.timerId(), 0u);
            EXPECT_TRUE(conv.chunks.empty());
            EXPECT_TRUE(r.session.awaitingFirmware());
        }
        ASSERT_TRUE(r.session.supplyFirmware(dir.file("fw.bin")));
        EXPECT_FALSE(r.session.awaitingFirmware());
        // Once a file is taken, another is refused for the same loading.
        EXPECT_FALSE(r.session.supplyFirmware(dir.file("other.bin"))) << "one file per loading";
        r.clock.runUntilIdle();
        Bytes expected = fw;
        // 300 bytes is padded with 0xFF up to three chunks, 384 bytes.
        expected.resize(384, 0xFF);
        EXPECT_EQ(conv.firmware(), expected);
        EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 1));
        EXPECT_EQ(r.session.operation(), OperationKind::None);
    }

    // No file: the cancel goes out, and the converter's answer ends the loading.
    SessionRig r;
    ScriptedConverter conv(r);
    r.deliver(0xA1, {{0x11, {0x01}}, {0x71, {0x9F}}});
    r.clock.runUntilIdle();
    // Declining sends the same cancel frame as a user cancel elsewhere in this file.
    r.session.declineFirmware();
    EXPECT_EQ(r.lastSent(), "A1 02 27 00 36");
    EXPECT_FALSE(r.session.awaitingFirmware());
    r.clock.runUntilIdle();
    // The converter's answer to the cancel ends the loading with the value 4, the one a cancel
    // posts.
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 4));
    EXPECT_EQ(r.session.operation(), OperationKind::None);
    EXPECT_TRUE(conv.chunks.empty());
    const std::size_t sent = r.channel.sent.size();
    // Neither a second decline nor a cancel after the end sends anything.
    r.session.declineFirmware();
    r.session.cancel();
    EXPECT_EQ(r.channel.sent.size(), sent) << "nothing left to cancel";
}

// Only the chunk outstanding may be acknowledged; an acknowledgement of another address (an
// earlier copy of a repeated chunk) changes nothing.
TEST(FlashLoading, OnlyTheOutstandingChunkIsAcknowledged) {
    TempDir dir;
    testfiles::write(dir.file("fw.bin"), testfiles::firmware(1024));
    SessionRig r;
    r.session.startFlashLoading(dir.file("fw.bin"));
    r.deliver(0xA2, {{0x21, {}}});
    // The first chunk's request carries address 00 00 00.
    EXPECT_NE(r.lastSent().find("26 03 00 00 00"), std::string::npos);
    // An acknowledgement of 0x000200 names no outstanding chunk: the offset stays 0 and no further
    // chunk is sent.
    r.deliver(0xA2, {{0x26, {0x00, 0x02, 0x00}}}); // not the chunk sent
    EXPECT_EQ(r.session.flashOffset(), 0);
    EXPECT_EQ(r.channel.sent.size(), 2u);
    // A short address reads the missing low bytes as zero.
    r.deliver(0xA2, {{0x26, {0x00}}});
    EXPECT_EQ(r.session.flashOffset(), 0x80);
    EXPECT_NE(r.lastSent().find("26 03 00 00 80"), std::string::npos);
    // Each pass acknowledges the outstanding chunk by its own address: the low byte alternates
    // 0x80 and 0x00 and the middle byte is the offset shifted right by 8, so six passes take the
    // offset from 0x80 to 0x380.
    for (std::uint8_t low : {0x80, 0x00, 0x80, 0x00, 0x80, 0x00}) {
        const std::int32_t at = r.session.flashOffset();
        ASSERT_EQ(at & 0x7F, 0);
        ASSERT_EQ(at & 0x80, low);
        r.deliver(0xA2, {{0x26, {0x00, static_cast<std::uint8_t>(at >> 8), low}}});
    }
    EXPECT_EQ(r.session.flashOffset(), 0x380);
    // 0x380 is the eighth and last chunk of 1024 bytes, so the stop goes out and the offset
    // reaches 1024.
    r.deliver(0xA2, {{0x26, {0x00, 0x03, 0x80}}}); // the last chunk
    EXPECT_EQ(r.lastSent(), "A1 02 29 00 34");
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashChunkSent, 100));
    EXPECT_EQ(r.session.flashOffset(), 1024);
    // The same acknowledgement again: no second stop, no second report.
    const std::size_t sent = r.channel.sent.size();
    const std::size_t posted = r.host.posted.size();
    // The repeated last acknowledgement produces neither a second stop nor another posting.
    r.deliver(0xA2, {{0x26, {0x00, 0x03, 0x80}}});
    EXPECT_EQ(r.channel.sent.size(), sent);
    EXPECT_EQ(r.host.posted.size(), posted);
}

TEST(FlashLoading, CancelIgnoresChunkAcknowledgements) {
    TempDir dir;
    testfiles::write(dir.file("fw.bin"), testfiles::firmware(1024));
    SessionRig r;
    r.session.startFlashLoading(dir.file("fw.bin"));
    r.deliver(0xA2, {{0x21, {}}});
    // The cancel goes out while chunk 0 is still outstanding.
    r.session.cancel();
    const std::size_t sent = r.channel.sent.size();
    // The late chunk acknowledgement sends nothing; the timer stays armed, waiting for the
    // cancel's answer.
    r.deliver(0xA2, {{0x26, {0, 0, 0}}});
    EXPECT_EQ(r.channel.sent.size(), sent);
    EXPECT_NE(r.session.timerId(), 0u);
    // The cancel's answer (field 0x27) ends the loading as cancelled.
    r.deliver(0xA2, {{0x27, {}}});
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 4));
    EXPECT_EQ(r.session.state(), SessionState::Ready);
    EXPECT_EQ(r.session.operation(), OperationKind::None);
    EXPECT_EQ(r.session.timerId(), 0u);
    ASSERT_TRUE(r.host.lastResult());
    EXPECT_EQ(r.host.lastResult()->outcome, Outcome::Cancelled);
}

TEST(FlashLoading, RefusalsRepeatTheOutstandingStep) {
    struct RefusalCase {
        const char* name;
        std::function<void(SessionRig&)> step;
        const char* repeated;
    };
    // The cancel case refuses the cancel; the stop case acknowledges both chunks so the stop is
    // the step refused.
    const RefusalCase cases[] = {
        {"cancel", [](auto& r) { r.session.cancel(); }, "A1 02 27 00 36"},
        {"stop",
         [](auto& r) {
             r.deliver(0xA2, {{0x26, {0, 0, 0}}});
             r.deliver(0xA2, {{0x26, {0, 0, 0x80}}});
         },
         "A1 02 29 00 34"},
    };
    TempDir dir;
    testfiles::write(dir.file("fw.bin"), testfiles::firmware(300));
    // Cut to 256 bytes, two chunks of 128, so acknowledging 0 and 0x80 brings the stop.
    std::filesystem::resize_file(dir.file("fw.bin"), 256);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig r;
        r.session.startFlashLoading(dir.file("fw.bin"));
        r.deliver(0xA2, {{0x21, {}}});
        c.step(r);
        ASSERT_EQ(r.lastSent(), c.repeated);
        const std::size_t first = r.channel.sent.size();
        // Each of the first three refusals repeats the same frame and raises the retry count to
        // the pass number.
        for (int i = 1; i <= 3; ++i) {
            r.deliver(0xA3, {{0x71, {0x42}}});
            EXPECT_EQ(r.lastSent(), c.repeated);
            EXPECT_EQ(r.session.retryCount(), i);
        }
        // The fourth refusal ends the loading; its status 0x9E, which leads to a password question
        // when a download starts, asks nothing here.
        r.deliver(0xA3, {{0x71, {0x9E}}});
        EXPECT_EQ(r.host.passwordQuestions, 0) << "chunks, stop and cancel carry no password";
        // Exactly three repeats after the first sending.
        EXPECT_EQ(r.channel.sent.size(), first + 3);
        EXPECT_EQ(r.session.resultHex(), "9E");
        EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 2));
        EXPECT_EQ(r.session.state(), SessionState::Ready);
        EXPECT_EQ(r.session.operation(), OperationKind::None);
    }
}

// While the user is asked whether to cancel, the loading holds: the chunk already sent may be
// answered, but nothing more goes out and no time-out runs out, however long the question stays
// open. Resumed, it goes on from where it stopped and the converter ends with the whole file.
TEST(FlashLoading, AHeldLoadingSendsNothingAndResumesWhereItStopped) {
    struct HoldCase {
        const char* name;
        // What happens to the chunk outstanding when the hold begins.
        std::function<void(ScriptedConverter&)> converter;
    };
    // Matches only a frame carrying both FLASH data and a FLASH offset whose 24-bit address is 0,
    // the first chunk.
    const auto firstChunk = [](const ProtocolFrame& f) {
        const auto offset = frameFindField(f, tag::FlashOffset);
        return frameFindField(f, tag::FlashData) && offset && fieldAddress24(*offset) == 0;
    };
    const HoldCase cases[] = {
        {"answered", [](ScriptedConverter&) {}},
        {"unanswered",
         [&](ScriptedConverter& c) {
             // The converter stays silent once for the first chunk, so the hold begins with that
             // chunk unanswered.
             c.silenceStep = firstChunk;
             c.silentPerStep = 1;
         }},
        {"refused",
         [&](ScriptedConverter& c) {
             // Refuses the first chunk once, then returns null on every later frame so the
             // converter answers as usual.
             c.custom = [firstChunk, done = false](const ProtocolFrame& f) mutable -> FramePtr {
                 if (done || !firstChunk(f)) {
                     return nullptr;
                 }
                 done = true;
                 return rig::makeFrame(0xA3, {{0x71, {0x42}}});
             };
         }},
    };
    TempDir dir;
    const Bytes fw = testfiles::firmware(1024);
    testfiles::write(dir.file("fw.bin"), fw);
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig r;
        ScriptedConverter conv(r);
        c.converter(conv);
        ASSERT_TRUE(r.session.startFlashLoading(dir.file("fw.bin")));
        // Advancing by the converter's delay lets it take the start, after which the first chunk
        // is sent.
        r.clock.advance(conv.delayMs); // the start is taken: the first chunk goes out
        ASSERT_NE(r.lastSent().find("26 03 00 00 00"), std::string::npos);
        ASSERT_TRUE(r.session.holdFlashLoading());
        const std::size_t sent = r.channel.sent.size();
        // A minute passes during the hold without anything sent or any timer armed.
        r.clock.advance(60000);
        EXPECT_EQ(r.channel.sent.size(), sent) << "nothing goes out while the user decides";
        EXPECT_EQ(r.session.operation(), OperationKind::FlashLoading);
        EXPECT_EQ(r.session.timerId(), 0u);

        r.session.resumeFlashLoading();
        r.clock.runUntilIdle();
        // 1024 is a whole number of chunks, so the converter ends with the file exactly, without
        // padding.
        EXPECT_EQ(conv.firmware(), fw);
        EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 1));
        EXPECT_EQ(r.session.operation(), OperationKind::None);
    }

    // Held, then cancelled: the cancel goes out at once and ends the loading.
    SessionRig r;
    ScriptedConverter conv(r);
    ASSERT_TRUE(r.session.startFlashLoading(dir.file("fw.bin")));
    r.clock.advance(conv.delayMs);
    ASSERT_TRUE(r.session.holdFlashLoading());
    r.clock.advance(100);
    // The cancel goes out at once even while the loading is held.
    r.session.cancel();
    EXPECT_EQ(r.lastSent(), "A1 02 27 00 36");
    r.clock.runUntilIdle();
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::FlashLoadEnded, 4));
    // Only the first chunk reached the converter before the hold.
    EXPECT_EQ(conv.chunks.size(), 1u);
    EXPECT_FALSE(r.session.holdFlashLoading()) << "nothing left to hold";
}

// Bundles a temporary folder, a rig, a converter loaded with the given FLASH contents and the
// target image path. Members initialise in declaration order, so dir comes before image and r
// before conv, which both depend on them.
struct Download {
    TempDir dir;
    SessionRig r;
    ScriptedConverter conv{r};
    std::string image = dir.file("image.bin");

    explicit Download(Bytes flash) { conv.flashImage = std::move(flash); }
    bool start() {
        // True only when the session reports the download as Started.
        return r.session.startFlashDownloading(image) == DeviceSession::DownloadStart::Started;
    }
    // The files in the image's folder, the staged image included.
    std::size_t filesBeside() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()));
    }
    // The staged image: the one file in the folder that is not the target.
    Bytes staged() const {
        // Returns the first entry that is not the target, or empty bytes when the folder holds
        // nothing else.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path() != std::filesystem::path(image)) {
                return testfiles::read(entry.path().string());
            }
        }
        return {};
    }
};

TEST(FlashDownloading, ImageFileEqualsTheConvertersFlash) {
    // One single erased block, and five blocks whose first block is erased.
    const Bytes sizes[] = {Bytes(128, 0xFF), patterned(128 * 5, 1)};
    for (const Bytes& flash : sizes) {
        SCOPED_TRACE(flash.size());
        Bytes withErased = flash;
        std::fill(withErased.begin(), withErased.begin() + std::min<std::size_t>(128, flash.size()),
                  0xFF); // a uniform block travels as one byte
        Download d(withErased);
        // A pre-existing 10-byte target must be replaced as a whole, not written over in place.
        testfiles::write(d.image, Bytes(10, 1)); // replaced as a whole
        ASSERT_TRUE(d.start());
        d.r.clock.runUntilIdle();
        EXPECT_EQ(testfiles::read(d.image), withErased);
        // Only the target remains in the folder, with no staged copy.
        EXPECT_EQ(d.filesBeside(), 1u) << "nothing staged is left";
        EXPECT_EQ(d.r.host.last(), std::make_pair(SessionProgress::FlashReadEnded, 1));
        EXPECT_EQ(d.r.session.operation(), OperationKind::None);
        ASSERT_TRUE(d.r.host.lastResult());
        EXPECT_EQ(d.r.host.lastResult()->outcome, Outcome::Done);
        EXPECT_EQ(d.r.host.lastResult()->file, d.image);
        EXPECT_EQ(d.r.host.lastResult()->percent, 100);
        EXPECT_EQ(progressOf(d.r.host, SessionProgress::FlashReadStartSent),
                  (std::vector<int>{0, 0}));
        const std::vector<int> percents =
            progressOf(d.r.host, SessionProgress::FlashBlockRequested);
        // One FlashBlockRequested posting per 128-byte block, the last at 100.
        ASSERT_EQ(percents.size(), flash.size() / 128);
        EXPECT_EQ(percents.back(), 100);
    }
}

TEST(FlashDownloading, BlocksOutOfPlaceOrMalformed) {
    // Silent converter: every answer in this test is delivered by hand.
    Download d(Bytes(1024, 0));
    d.conv.silent = true;
    d.start();
    d.r.deliver(0xA2, {{0x24, {0x00, 0x01, 0x80}}}); // 0x180 + 128 = 512 bytes
    EXPECT_EQ(d.r.session.flashTotal(), 512);
    // The first block request names address 00 00 00.
    EXPECT_EQ(d.r.lastSent(), "A1 07 42 00 46 03 00 00 00 CD");

    // Another address: not written, and nothing is asked; the time-out asks again.
    d.r.deliver(0xA2, {{0x42, Bytes(128, 7)}, {0x46, {0x00, 0x01, 0x00}}});
    EXPECT_EQ(d.staged().size(), 0u);
    EXPECT_EQ(d.r.channel.sent.size(), 2u);
    // After the 1000 ms time-out the same block is asked for again.
    d.r.clock.advance(1000);
    EXPECT_EQ(d.r.channel.sent.size(), 3u);
    EXPECT_EQ(d.r.lastSent(), "A1 07 42 00 46 03 00 00 00 CD");
    // A block without data leaves no hole: nothing is written, and the time-out asks again.
    d.r.deliver(0xA2, {{0x42, {}}, {0x46, {0x00, 0x00, 0x00}}});
    EXPECT_EQ(d.staged().size(), 0u);
    EXPECT_EQ(d.r.session.flashOffset(), 0);
    d.r.clock.advance(1000);
    EXPECT_EQ(d.r.channel.sent.size(), 4u);
    EXPECT_EQ(d.r.lastSent(), "A1 07 42 00 46 03 00 00 00 CD");
    // One byte stands for 128 copies; no address means the block asked for. Its other copies
    // got no answer: one time-out passes before the next block is asked for.
    d.r.deliver(0xA2, {{0x42, {0xFF}}});
    EXPECT_EQ(d.r.channel.sent.size(), 4u);
    d.r.clock.advance(1000);
    EXPECT_EQ(d.r.lastSent(), "A1 07 42 00 46 03 00 00 80 4D");
    // A short block is padded as erased FLASH, a long one cut, so every block fills 128 bytes.
    d.r.deliver(0xA2, {{0x42, {1, 2, 3}}, {0x46, {0x00, 0x00, 0x80}}});
    d.r.deliver(0xA2, {{0x42, Bytes(200, 9)}, {0x46, {0x00, 0x01, 0x00}}});
    // A size answer now would restart the image behind the blocks written: ignored.
    d.r.deliver(0xA2, {{0x24, {0x00, 0x01, 0x80}}});
    // 384 is three blocks, unchanged by the size answer.
    EXPECT_EQ(d.r.session.flashOffset(), 384);
    // An address field too short to name a block counts as none.
    d.r.deliver(0xA2, {{0x42, {0x00}}, {0x46, {0x01}}});

    // Expected image: 128 of 0xFF, the padded short block, 128 of 9, then 128 of 0.
    Bytes expected(128, 0xFF);
    Bytes shortBlock{1, 2, 3};
    shortBlock.resize(128, 0xFF);
    expected.insert(expected.end(), shortBlock.begin(), shortBlock.end());
    expected.insert(expected.end(), 128, 9);
    expected.insert(expected.end(), 128, 0);
    EXPECT_EQ(testfiles::read(d.image), expected);
    EXPECT_EQ(d.r.host.last(), std::make_pair(SessionProgress::FlashReadEnded, 1));
    EXPECT_EQ(d.r.session.operation(), OperationKind::None);

    // A size field too short to read is no answer: the start is asked again when its time is up.
    Download s(Bytes(256, 0));
    s.conv.silent = true;
    s.start();
    // A one-byte size field is taken as no answer: nothing is sent and the start's timer keeps
    // running.
    s.r.deliver(0xA2, {{0x24, {0x01}}});
    EXPECT_EQ(s.r.channel.sent.size(), 1u);
    EXPECT_EQ(s.r.timeout(), 5000);
    // Once its 5000 ms are up, the start is sent again.
    s.r.clock.advance(5000);
    EXPECT_EQ(s.r.lastSent(), "A1 05 24 00 88 01 00 AD");
}

TEST(FlashDownloading, ImageSizeZeroReadsOneBlock) {
    Download d(Bytes(128, 0x5A));
    d.start();
    d.r.clock.runUntilIdle();
    EXPECT_EQ(testfiles::read(d.image), Bytes(128, 0x5A));
    // Only the start and one block request are sent.
    EXPECT_EQ(d.r.channel.sent.size(), 2u);
}

// Whatever ends a download before the last block leaves the file that was there byte for byte,
// and nothing staged beside it.
TEST(FlashDownloading, EndingsLeaveAnExistingFileAsItWas) {
    // Each case ends the download in its own way and names the posting expected, if any, and the
    // outcome.
    struct EndCase {
        const char* name;
        std::function<void(Download&)> end;
        std::optional<std::pair<SessionProgress, int>> posted;
        Outcome outcome;
    };
    const EndCase cases[] = {
        {"user cancel", [](Download& d) { d.r.session.cancel(); }, std::nullopt,
         Outcome::Cancelled},
        {"refused four times",
         [](Download& d) {
             for (int i = 0; i < 4; ++i) {
                 d.r.deliver(0xA3, {{0x71, {0x01}}});
             }
         },
         {{SessionProgress::FlashReadEnded, 2}},
         Outcome::Refused},
        {"timer gives up",
         [](Download& d) { d.r.clock.advance(4000); },
         {{SessionProgress::GaveUp, 0}},
         Outcome::GaveUp},
        {"converter restarts",
         [](Download& d) {
             d.r.deliver(0xA1, {{0x13, {0x03}}});
         },
         {{SessionProgress::RestartCode, 0}},
         Outcome::CutShortByRestart},
        {"port lost", [](Download& d) { d.r.session.onLinkLost(); }, std::nullopt,
         Outcome::LinkLost},
    };
    // The pre-existing target that every ending must leave unchanged.
    const Bytes before(77, 0x42);
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 1024 bytes is eight blocks.
        Download p(patterned(1024, 5));
        testfiles::write(p.image, before);
        // Once a request names an address of 256 or more the converter falls silent; returning
        // null leaves the current frame to the converter's usual handling.
        p.conv.custom = [&](const ProtocolFrame& f) -> FramePtr {
            const auto a = frameFindField(f, 0x46);
            if (a && fieldAddress24(*a) >= 256) {
                p.conv.silent = true; // from the block after this one on
            }
            return nullptr;
        };
        p.start();
        p.r.clock.advance(100);
        // Three blocks, 384 bytes, are staged before the converter stops answering.
        ASSERT_EQ(p.staged().size(), 384u) << "three blocks are staged";
        EXPECT_EQ(testfiles::read(p.image), before) << "the target waits for the whole image";
        const std::size_t sent = p.r.channel.sent.size();
        // Postings are cleared so only those of the ending remain.
        p.r.host.posted.clear();
        c.end(p);
        EXPECT_EQ(testfiles::read(p.image), before);
        EXPECT_EQ(p.filesBeside(), 1u) << "nothing staged is left";
        EXPECT_EQ(p.r.session.timerId(), 0u);
        EXPECT_EQ(p.r.session.operation(), OperationKind::None);
        ASSERT_TRUE(p.r.host.lastResult());
        EXPECT_EQ(p.r.host.lastResult()->outcome, c.outcome);
        // Three of eight blocks is 37.5 percent, cut to 37.
        EXPECT_EQ(p.r.host.lastResult()->percent, 37) << "three blocks of eight";
        if (c.posted) {
            EXPECT_EQ(p.r.host.last(), *c.posted);
        } else {
            // A user cancel and a lost port post nothing and send nothing.
            EXPECT_TRUE(p.r.host.posted.empty());
            EXPECT_EQ(p.r.channel.sent.size(), sent) << "nothing is sent";
        }
    }

    // A cancelled password question: no file appears where there was none.
    Download q(Bytes(256, 1));
    q.conv.silent = true;
    q.start();
    // Status 0x9E to the start leads to a password question; its cancel ends the download with 5.
    q.r.deliver(0xA3, {{0x71, {0x9E}}});
    EXPECT_EQ(q.r.host.last(), std::make_pair(SessionProgress::FlashReadEnded, 5));
    EXPECT_FALSE(std::filesystem::exists(q.image));
    EXPECT_EQ(q.filesBeside(), 0u);
}

// The disk fills up half-way: the download ends as failed, not done, and the partial image goes.
TEST(FlashDownloading, ImageFileThatCannotBeWrittenEndsAsFailed) {
    Download d(patterned(1024, 3));
    // A converter restart first, which the session answers, then an old status that must be
    // cleared.
    d.r.deliver(0xA1, {{0x13, {0x01}}});
    d.r.deliver(0xA3, {{0x71, {0x33}}}); // a status from before
    ASSERT_EQ(d.r.session.resultHex(), "33");
    bool started = false;
    {
        // The limit is scoped to this block, so the file checks further down run after the limit
        // object is gone; three blocks of 128 bytes would be 384 bytes, beyond the 300 allowed.
        const FileSizeLimit limit(300);
        ASSERT_TRUE(limit.active());
        started = d.start();
        d.r.clock.runUntilIdle();
    }

    ASSERT_TRUE(started);
    EXPECT_EQ(d.r.host.last(), std::make_pair(SessionProgress::FlashReadEnded, 2));
    EXPECT_EQ(d.r.host.count(SessionProgress::FlashReadEnded, 1), 0);
    EXPECT_EQ(d.r.trace.lines.back(), "Image file write failed!");
    // The earlier status 33 is gone, so no converter status is shown for a disk failure.
    EXPECT_EQ(d.r.session.resultHex(), "") << "no status: the failure is not the converter's";
    EXPECT_FALSE(std::filesystem::exists(d.image));
    EXPECT_EQ(d.filesBeside(), 0u) << "nothing staged is left";
    EXPECT_EQ(d.r.channel.sent.size(), 5u) << "the restart's reply, the start, three blocks";
    EXPECT_EQ(d.r.session.operation(), OperationKind::None);
    EXPECT_EQ(d.r.session.timerId(), 0u);
    ASSERT_TRUE(d.r.host.lastResult());
    EXPECT_EQ(d.r.host.lastResult()->outcome, Outcome::FileError);
}

TEST(FlashDownloading, AnotherOperationEndsAnUnfinishedDownload) {
    TempDir dir;
    const std::string firmware = dir.file("fw.bin");
    testfiles::write(firmware, testfiles::firmware(300));
    SessionRig r;
    r.session.startFlashDownloading(dir.file("image.bin"));
    // The size answer gives 1024 bytes; one block is then taken.
    r.deliver(0xA2, {{0x24, {0, 0x03, 0x80}}});
    r.deliver(0xA2, {{0x42, {1}}});
    // Starting a loading ends the unfinished download with the outcome Replaced.
    r.session.startFlashLoading(firmware);
    ASSERT_EQ(r.host.results.size(), 1u);
    EXPECT_EQ(r.host.results[0].kind, OperationKind::FlashDownloading);
    EXPECT_EQ(r.host.results[0].outcome, Outcome::Replaced);
    EXPECT_EQ(r.session.operation(), OperationKind::FlashLoading);
    // Four periods of 15000 ms pass with no answer, until the loading gives up.
    r.clock.advance(4 * 15000);
    EXPECT_EQ(r.host.last(), std::make_pair(SessionProgress::GaveUp, 0));
    EXPECT_TRUE(std::filesystem::exists(firmware)) << "a give-up never deletes the firmware";
    EXPECT_FALSE(std::filesystem::exists(dir.file("image.bin"))) << "no half image";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing staged is left";
}

} // namespace
