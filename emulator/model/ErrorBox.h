// emulator/model/ErrorBox.h
#pragma once
#include "emulator/model/DeviceUnderTest.h"
#include "emulator/model/EmulatorConfig.h"

namespace quib {

// The analyzer's own imperfections in one direction, as the quotients measurement / reference
// see them (the twelve-term model: six terms forward, six reverse).
struct TErrorTerms {
    TPhasor Directivity;           // e00: leaks the source into the reflection receiver
    TPhasor SourceMatch;           // e11
    TPhasor ReflectionTracking;    // e10 e01
    TPhasor LoadMatch;             // e22: the far port's termination
    TPhasor TransmissionTracking;  // e10 e32
    TPhasor Leakage;               // e30: source straight into the transmission receiver
};

// The terms at a frequency. ErrorBox=none gives an ideal analyzer (tracking 1, the rest 0);
// typical gives smooth terms of a real test set: directivity near -35 dB, matches near -20 dB,
// tracking with cable loss and delay, and a leakage that rises with frequency from -100 dB at
// 5 MHz (below the noise, so an open thru path reads as no signal). The reverse direction has
// terms of its own.
TErrorTerms ErrorTermsAt(TErrorBoxKind box, double hz, bool reverse);

// The reference receiver's own response (amplitude and phase of the reference signal);
// 1 for an ideal analyzer. It cancels in every quotient.
TPhasor ReferencePathAt(TErrorBoxKind box, double hz);

// The quotient measurement / reference the analyzer reads for a device: reflection at the
// driven port, or transmission to the far port. Reverse drives port 2.
TPhasor RawQuotient(const TSParameters& s, const TErrorTerms& e, bool transmission, bool reverse);

}  // namespace quib
