#include "instrument/SoundDevices.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

const TAudioDevice BuiltIn{"Built-in Audio Analog Stereo", "alsa_input.pci-0000_00_1f.3.analog-stereo", -1};
// A real codec as the sound server may describe it: the product name comes from the hardware
// database, the source name keeps the device's own USB product string.
const TAudioDevice RealCodec{"PCM2902 Audio Codec Analog Stereo",
                             "alsa_input.usb-Burr-Brown_from_TI_USB_Audio_CODEC-00.analog-stereo", -1};
const TAudioDevice Emulated{"USB Audio CODEC ", "", 0};
const TAudioDevice EmulatedAux{"USB Audio CODEC  (2)", "", 1};

TEST(FindWaveInDevice, ExactNameElseTheCodecCandidates) {
    const std::vector<TAudioDevice> all{BuiltIn, RealCodec, Emulated, EmulatedAux};
    const std::vector<TAudioDevice> twice{Emulated, BuiltIn, Emulated};
    struct Case {
        const char* name;
        std::vector<TAudioDevice> devices;
        std::string wanted;
        int32_t which;
        int32_t result;
        std::string nameAfter;
    } cases[] = {
        {"exact", all, "USB Audio CODEC ", 2, 2, "USB Audio CODEC "},
        {"exact, auxiliary", all, "USB Audio CODEC  (2)", 1, 3, "USB Audio CODEC  (2)"},
        {"exact, the last of two", twice, "USB Audio CODEC ", 1, 2, "USB Audio CODEC "},
        {"exact, any selector", all, "Built-in Audio Analog Stereo", 7, 0, "Built-in Audio Analog Stereo"},
        // Candidates 1, 2, then the third replaces candidate 1: main (2) takes the emulated
        // main codec, auxiliary (1) the emulated second one.
        {"fallback main", all, "Mikrofon", 2, 2, "USB Audio CODEC "},
        {"fallback auxiliary", all, "Mikrofon", 1, 3, "USB Audio CODEC  (2)"},
        // One codec only: both inputs take it. A real codec is known by its source name.
        {"one real codec, main", {BuiltIn, RealCodec}, "USB Audio CODEC ", 2, 1, RealCodec.Name},
        {"one real codec, auxiliary", {BuiltIn, RealCodec}, "USB Audio CODEC  (2)", 1, 1, RealCodec.Name},
        {"no codec", {BuiltIn}, "USB Audio CODEC ", 2, -1, ""},
        {"no device", {}, "USB Audio CODEC ", 1, -1, ""},
        {"bad selector", all, "Mikrofon", 3, -1, "Mikrofon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.wanted;
        EXPECT_EQ(FindWaveInDevice(c.devices, name, c.which), c.result);
        EXPECT_EQ(name, c.nameAfter);
    }
}

TEST(IsCodecDevice, ByDescriptionOrSourceName) {
    EXPECT_TRUE(IsCodecDevice(Emulated));
    EXPECT_TRUE(IsCodecDevice(RealCodec));
    EXPECT_TRUE(IsCodecDevice({"usb audio codec analog stereo", "alsa_input.usb-x", -1}));
    EXPECT_FALSE(IsCodecDevice(BuiltIn));
    EXPECT_FALSE(IsCodecDevice({"Webcam", "alsa_input.usb-046d_HD_Webcam_C270-02.mono", -1}));
}

TEST(FindSoundDevices, WithoutTheMixerNumbersOfBothInputs) {
    App.MixerOn = 0;
    Instrument.MainDeviceID = Instrument.AuxDeviceID = 9;
    FindSoundDevices({BuiltIn, Emulated, EmulatedAux});
    EXPECT_EQ(Instrument.MainDeviceID, 1);
    EXPECT_EQ(Instrument.AuxDeviceID, 2);
    EXPECT_TRUE(App.InstrumentSettingsValid);

    // Nothing found: device 0, and the names are what the lookup left.
    FindSoundDevices({BuiltIn});
    EXPECT_EQ(Instrument.MainDeviceID, 0);
    EXPECT_EQ(Instrument.AuxDeviceID, 0);
    EXPECT_EQ(Instrument.SoundDevice, "");
}

TEST(ListMixers, TheCaptureDevicesInTheirOrder) {
    Instrument.MixerNames = {"stale"};
    EXPECT_EQ(ListMixers({BuiltIn, Emulated, EmulatedAux}), 3);
    EXPECT_EQ(Instrument.MixerNames, (std::vector<std::string>{BuiltIn.Name, Emulated.Name, EmulatedAux.Name}));
    EXPECT_EQ(ListMixers({}), 0);
    EXPECT_TRUE(Instrument.MixerNames.empty());
}

TEST(FindSoundDevices, WithTheMixerUnknownNamesBecomeTheFirstDevice) {
    quib::test::TRecordingInstrumentView view;
    App.MixerOn = 1;
    ASSERT_EQ(Core.OSCode, 10);

    FindSoundDevices({BuiltIn, RealCodec, Emulated, EmulatedAux});
    EXPECT_EQ(Instrument.MainDeviceID, 2);
    EXPECT_EQ(Instrument.AudioDeviceIndex, 2);
    EXPECT_EQ(Instrument.AuxDeviceID, 3);
    EXPECT_EQ(Instrument.MixerNames.size(), 4u);
    EXPECT_TRUE(App.InstrumentSettingsValid);

    Instrument.MainDeviceID = Instrument.AuxDeviceID = 7;
    FindSoundDevices({BuiltIn, RealCodec});
    EXPECT_FALSE(App.InstrumentSettingsValid);
    EXPECT_EQ(Instrument.SoundDevice, BuiltIn.Name);
    EXPECT_EQ(Instrument.AuxSoundDevice, BuiltIn.Name);
    EXPECT_EQ(Instrument.MainDeviceID, 7);
    EXPECT_EQ(Instrument.AuxDeviceID, 7);
    EXPECT_TRUE(view.Status.empty());

    FindSoundDevices({});
    EXPECT_TRUE(Instrument.MixerNames.empty());
    ASSERT_EQ(view.Status.size(), 1u);
    EXPECT_EQ(view.Status[0], "ERROR: no sound device found!");
}

}  // namespace
