// emulator.ini: what it says, how it is rewritten, and the bus and faults it switches.
#include "emulator/model/EmulatedBus.h"
#include "emulator/model/EmulatorConfig.h"
#include "tests/emulator/DeviceTransfers.h"
#include "tests/support/TestFiles.h"

#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace quib;
using namespace quib::emutest;

namespace {

TEmulatorConfig Parse(const std::string& text) {
    const std::string file = ProgramFolder() + "parse.ini";
    test::WriteFileBytes(file, text);
    TEmulatorConfig c = ReadEmulatorConfig(file);
    std::remove(file.c_str());
    return c;
}

}  // namespace

TEST(EmulatorConfig, ReadsEveryKey) {
    const TEmulatorConfig c = Parse(
        "; the bench\r\n"
        "DUT=short\r\n"
        "errorbox = NONE\n"
        "NoiseDb=-87.5\n"
        "Speed=fast\n"
        "SampleRate=96000\n"
        "DropSync=3\n"
        "ForceOverload=1\n"
        "Connected=0\n"
        "Devices=2\n"
        "AuxCodec=1\n"
        "AudioFifo=/run/quib/codec.fifo\n"
        "AudioFifoFormat=S24-32LE\n"
        "FailRequest=238@5\n"
        "EchoFault=index@7\n"
        "FlashFault=2\n"
        "codecformat=Mono\n");
    EXPECT_EQ(c.Dut, TDutKind::Short);
    EXPECT_EQ(c.ErrorBox, TErrorBoxKind::None);
    EXPECT_FALSE(c.NoiseOff);
    EXPECT_DOUBLE_EQ(c.NoiseDb, -87.5);
    EXPECT_EQ(c.Speed, TEmulatorSpeed::Fast);
    EXPECT_EQ(c.SampleRate, 96000);
    EXPECT_EQ(c.DropSync, 3);
    EXPECT_TRUE(c.ForceOverload);
    EXPECT_FALSE(c.Connected);
    EXPECT_EQ(c.Devices, 2);
    EXPECT_TRUE(c.AuxCodec);
    EXPECT_EQ(c.AudioFifo, "/run/quib/codec.fifo");
    EXPECT_EQ(c.AudioFifoFormat, TFifoFormat::S24In32LE);
    EXPECT_EQ(c.FailRequest, 238);
    EXPECT_EQ(c.FailRequestNth, 5);
    EXPECT_EQ(c.EchoFault, TEchoFaultKind::Index);
    EXPECT_EQ(c.EchoFaultNth, 7);
    EXPECT_EQ(c.FlashFault, 2);
    EXPECT_EQ(c.CodecFormat, TCodecFormatKind::Mono);
}

TEST(EmulatorConfig, MissingFileKeyOrBadValueKeepsTheDefault) {
    const TEmulatorConfig defaults;
    EXPECT_EQ(ReadEmulatorConfig(ProgramFolder() + "no such file.ini").Devices, 1);
    struct Case {
        const char* line;
        std::function<bool(const TEmulatorConfig&)> isDefault;
    } cases[] = {
        {"DUT=banana", [](const TEmulatorConfig& c) { return c.Dut == TDutKind::Demo; }},
        {"CodecFormat=quad", [](const TEmulatorConfig& c) { return c.CodecFormat == TCodecFormatKind::Stereo; }},
        {"DUT=", [](const TEmulatorConfig& c) { return c.Dut == TDutKind::Demo; }},
        {"NoiseDb=loud", [](const TEmulatorConfig& c) { return c.NoiseDb == -100 && !c.NoiseOff; }},
        {"NoiseDb=6", [](const TEmulatorConfig& c) { return c.NoiseDb == -100; }},  // above full scale
        {"SampleRate=44000", [](const TEmulatorConfig& c) { return c.SampleRate == 48000; }},  // not a codec rate
        {"Devices=9", [](const TEmulatorConfig& c) { return c.Devices == 1; }},
        {"Devices=-1", [](const TEmulatorConfig& c) { return c.Devices == 1; }},
        {"Connected=yes", [](const TEmulatorConfig& c) { return c.Connected; }},
        {"AuxCodec=2", [](const TEmulatorConfig& c) { return !c.AuxCodec; }},
        {"AudioFifoFormat=s32le", [](const TEmulatorConfig& c) { return c.AudioFifoFormat == TFifoFormat::S16LE; }},
        {"FailRequest=256", [](const TEmulatorConfig& c) { return c.FailRequest == -1; }},
        {"FailRequest=13@0", [](const TEmulatorConfig& c) { return c.FailRequest == -1; }},
        {"EchoFault=sometimes", [](const TEmulatorConfig& c) { return c.EchoFault == TEchoFaultKind::None; }},
        {"Speed", [](const TEmulatorConfig& c) { return c.Speed == TEmulatorSpeed::Realtime; }},
        {"Colour=blue", [](const TEmulatorConfig& c) { return c.Devices == 1; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.isDefault(Parse(std::string(c.line) + "\n"))) << c.line;
}

TEST(EmulatorConfig, SpecialValues) {
    EXPECT_TRUE(Parse("NoiseDb=off\n").NoiseOff);
    EXPECT_EQ(Parse("DropSync=always\n").DropSync, DropSyncAlways);
    EXPECT_EQ(Parse("FailRequest=13\n").FailRequestNth, 0);  // every transfer
    EXPECT_EQ(Parse("EchoFault=both\n").EchoFault, TEchoFaultKind::Both);
    EXPECT_EQ(Parse("Devices=1\nDevices=3\n").Devices, 3);  // the last line counts

    // Touchstone files: relative to the file's folder, or absolute; backslashes separate.
    TEmulatorConfig c = Parse("DUT=fixtures\\filter.S2P\n");
    EXPECT_EQ(c.Dut, TDutKind::File);
    EXPECT_EQ(c.DutFile, ProgramFolder() + "fixtures/filter.S2P");
    EXPECT_EQ(Parse("DUT=/data/x.s1p\n").DutFile, "/data/x.s1p");
    // The FIFO likewise; "none" switches it off.
    EXPECT_EQ(Parse("AudioFifo=pipes\\codec.fifo\n").AudioFifo, ProgramFolder() + "pipes/codec.fifo");
    EXPECT_EQ(Parse("AudioFifo=/tmp/a.fifo\nAudioFifo=none\n").AudioFifo, "");
}

TEST(EmulatorConfig, WritingAKeyKeepsEveryOtherLine) {
    const std::string file = EmulatorConfigFileName();
    test::WriteFileBytes(file, "; my bench\r\nDUT=open\r\nNoiseDb=-90\r\ndut=load\r\n");
    ASSERT_TRUE(WriteEmulatorSetting(file, "dut", "short"));
    EXPECT_EQ(test::ReadFileBytes(file), "; my bench\r\nDUT=short\r\nNoiseDb=-90\r\n");
    ASSERT_TRUE(WriteEmulatorSetting(file, "Speed", "fast"));
    EXPECT_EQ(test::ReadFileBytes(file), "; my bench\r\nDUT=short\r\nNoiseDb=-90\r\nSpeed=fast\r\n");
    ASSERT_TRUE(WriteEmulatorSetting(file, "NoiseDb", ""));  // back to the default
    EXPECT_EQ(test::ReadFileBytes(file), "; my bench\r\nDUT=short\r\nSpeed=fast\r\n");
    EXPECT_FALSE(WriteEmulatorSetting(file, "Colour", "blue"));
    EXPECT_FALSE(WriteEmulatorSetting(ProgramFolder() + "no folder/emulator.ini", "DUT", "open"));
}

TEST(EmulatedBus, PlugsAsManyAnalyzersAsTheConfigurationSays) {
    TEmulatedBus bus;
    TEmulatorConfig config;
    bus.ConfigSource = [&config] { return config; };
    EXPECT_EQ(bus.Slots().size(), 1u);  // the root hub
    EXPECT_EQ(bus.Slots()[0].Device->Identity().VendorID, 0x1D6B);

    config.Devices = 2;
    bus.Reload();
    ASSERT_EQ(bus.AnalyzerCount(), 2);
    EXPECT_EQ(bus.Slots()[1].DevNum, 2);
    EXPECT_EQ(bus.Slots()[2].DevNum, 3);
    EXPECT_EQ(bus.Analyzer(0)->Serial(), "0001");
    EXPECT_EQ(bus.Analyzer(1)->Serial(), "0002");

    // Unplugged devices answer nothing, keep their memories and power up when replugged.
    In(*bus.Analyzer(1), 20, 0, 0);       // power-up setting off
    In(*bus.Analyzer(1), 88, 100, 100);   // levels: volatile
    config.Connected = false;
    bus.Reload();
    EXPECT_EQ(bus.AnalyzerCount(), 0);
    uint8_t data[64];
    EXPECT_EQ(bus.Transfer(2, TUsbSetup{VendorIn, 255, 0, 0, 64}, data), UsbErrNoDevice);
    config.Connected = true;
    bus.Reload();
    EXPECT_EQ(bus.AnalyzerCount(), 2);
    EXPECT_EQ(bus.Analyzer(1)->Eeprom[0], 0);
    EXPECT_FALSE(bus.Analyzer(1)->Live.PowerOn);
    EXPECT_EQ(bus.Analyzer(1)->Live.TXLevel, FullLevel);
    EXPECT_EQ(bus.Transfer(2, TUsbSetup{VendorIn, 255, 0, 0, 64}, data), 2);
    EXPECT_EQ(bus.LastAddressed(), bus.Analyzer(1));
}

TEST(EmulatedBus, SweepStartReadsTheConfigurationFirst) {
    TEmulatedBus bus;
    TEmulatorConfig config;
    int reads = 0;
    bus.ConfigSource = [&] {
        ++reads;
        return config;
    };
    bus.Reload();
    uint8_t data[64];
    EXPECT_EQ(bus.Transfer(1, TUsbSetup{VendorIn, 13, 2, 0, 64}, data), 0);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(bus.Transfer(1, TUsbSetup{VendorIn, 14, 0, 0, 64}, data), 0);
    EXPECT_EQ(reads, 2);  // other requests do not read it

    config.Connected = false;  // unplugged between two sweeps
    EXPECT_EQ(bus.Transfer(1, TUsbSetup{VendorIn, 13, 2, 0, 64}, data), UsbErrNoDevice);
}

TEST(EmulatedBus, FaultsFireOnTheTransfersTheyName) {
    struct Case {
        const char* line;
        uint8_t request;
        std::vector<int> failing;  // 1-based transfers of the request that fail
    } cases[] = {
        {"FailRequest=255", 255, {1, 2, 3, 4}},
        {"FailRequest=255@3", 255, {3}},
        {"FailRequest=21@2", 255, {}},
    };
    for (const auto& c : cases) {
        TEmulatedBus bus;
        bus.ConfigSource = [&c] { return Parse(std::string(c.line) + "\n"); };
        bus.Reload();
        for (int n = 1; n <= 4; ++n) {
            uint8_t data[64];
            const int result = bus.Transfer(1, TUsbSetup{VendorIn, c.request, 0, 0, 64}, data);
            const bool fails = std::find(c.failing.begin(), c.failing.end(), n) != c.failing.end();
            EXPECT_EQ(result, fails ? UsbErrIO : 2) << c.line << " transfer " << n;
        }
        EXPECT_EQ(bus.Analyzer(0)->RequestCounts[c.request], 4);  // failed ones arrived too
    }
}

TEST(EmulatedBus, CountingRestartsOnlyWhenAFaultChanges) {
    TEmulatedBus bus;
    std::string text = "FailRequest=255@2\n";
    bus.ConfigSource = [&text] { return Parse(text); };
    bus.Reload();
    TEmulatedInstrument& device = *bus.Analyzer(0);
    EXPECT_EQ(In(device, 255).Result, 2);
    bus.Reload();  // same value: the count goes on
    EXPECT_EQ(In(device, 255).Result, UsbErrIO);
    EXPECT_EQ(In(device, 255).Result, 2);
    text = "FailRequest=255@1\n";
    bus.Reload();
    EXPECT_EQ(In(device, 255).Result, UsbErrIO);
}

TEST(EmulatedBus, EchoFaultsCorruptThePairsTheyName) {
    struct Case {
        const char* line;
        int wrongPairs;
    } cases[] = {{"EchoFault=value", 1}, {"EchoFault=index", 1}, {"EchoFault=both", 2}, {"EchoFault=none", 0}};
    for (const auto& c : cases) {
        TEmulatedBus bus;
        bus.ConfigSource = [&c] { return Parse(std::string(c.line) + "\n"); };
        bus.Reload();
        TTransfer t = In(*bus.Analyzer(0), 240, 0x1234, 0xABCD);
        ASSERT_EQ(t.Result, 4);
        const int wrong = (t.Bytes[0] + 256 * t.Bytes[1] != 0x1234) + (t.Bytes[2] + 256 * t.Bytes[3] != 0xABCD);
        EXPECT_EQ(wrong, c.wrongPairs) << c.line;
    }

    // Only the n-th round, as the interface test would meet it.
    TEmulatedBus bus;
    bus.ConfigSource = [] { return Parse("EchoFault=value@500\n"); };
    bus.Reload();
    int errors = 0;
    for (int round = 1; round <= 1001; ++round) {
        TTransfer t = In(*bus.Analyzer(0), 240, uint16_t(round), uint16_t(7 * round));
        errors += t.Bytes[0] + 256 * t.Bytes[1] != round;
        errors += t.Bytes[2] + 256 * t.Bytes[3] != uint16_t(7 * round);
    }
    EXPECT_EQ(errors, 1);
}

TEST(EmulatedBus, FlashFaultSpoilsOneBlockThatOnlyAVerifySees) {
    TEmulatedBus bus;
    bus.ConfigSource = [] { return Parse("FlashFault=3\n"); };
    bus.Reload();
    TEmulatedInstrument& device = *bus.Analyzer(0);
    const std::vector<uint8_t> image = FirmwareImage(5, 21);
    auto flash = [&] {
        for (int a = FlashStart; a < FlashEnd; a += FlashBlockSize) {
            std::vector<uint8_t> block(image.begin() + a, image.begin() + a + FlashBlockSize);
            ASSERT_EQ(Out(device, 238, block, 255, uint16_t(a)), FlashBlockSize);
        }
    };
    flash();
    const int spoilt = FlashStart + 2 * FlashBlockSize;
    EXPECT_NE(device.Flash[size_t(spoilt)], image[size_t(spoilt)]);
    EXPECT_TRUE(std::equal(image.begin() + spoilt + 1, image.end(), device.Flash.begin() + spoilt + 1));
    flash();  // the reflash after the failed verify succeeds
    EXPECT_EQ(device.Flash, image);
}
