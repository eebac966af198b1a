// calibration/UDeembed.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>

namespace quib {

// The step from the corrected S-parameters (Calibration.UndeembeddedS: S21, S11, S12, S22) to the
// displayed data spaces 0..3 (S21, S11, S12, S22) by the port-extension mode
// Calibration.PortExtMode: 0 ideal delays, 1 transmission lines, 2 impedance transformers,
// 3 S-parameter networks (their values come from the Port Extensions window), 4..100 whatever
// the network blocks hold. It always starts from UndeembeddedS, so applying it again after a
// setting change never accumulates. With PortExtOn clear every path copies the corrected values
// through. Nothing happens in spectrum-analyzer operation of a built-in instrument.
//
// The networks of modes 1..3 live in data spaces 89..96: network A (instrument port 1 to the
// device's port 1) S21, S11, S12, S22, then network B (device port 2 to instrument port 2) in
// the same order, normalised to 50 ohm. They are removed (de-embedded) unless PortExtEmbed.
//
// The per-point paths read the phase table and the network blocks as the last
// UpdateDeembedding left them: every change of a setting or of the frequency grid must be
// followed by UpdateDeembedding.

// Recomputes after a setting or grid change: the phase table, the networks of the mode, then
// every point of all four S-parameters; requests a redraw. Held back while a
// TDeembeddingBatch holds it.
void UpdateDeembedding();

// For a caller that changes the sweep in several steps, each of which would de-embed every
// point again (a file load sets the point count, the grid and the range before it stores the
// data): while one lives, UpdateDeembedding and FillNoiseBlock only note that they are due,
// and when the outermost one finishes (Finish, or its end) they run once, with the settings
// and data of that moment. Nothing may read blocks 0..3, the two-port buffers, the phase table
// or the noise in between, and the steps must not change the port-extension settings.
// Only the ideal-delay mode is held: its all-point pass writes the same cells from whatever
// it finds (blocks 0..3, both buffers, the phase table, the noise), so the last pass alone
// decides what they hold. The network modes write the buffers or not by their validity, so
// every pass of theirs runs when it comes.
class TDeembeddingBatch {
public:
    TDeembeddingBatch();
    ~TDeembeddingBatch();
    TDeembeddingBatch(const TDeembeddingBatch&) = delete;
    TDeembeddingBatch& operator=(const TDeembeddingBatch&) = delete;
    // Runs what became due (once the outermost batch finishes); a second call does nothing.
    void Finish();

private:
    bool Holding = false;
    int UnwindingAtStart = 0;
};

// Point: a point index, or -1 / -2 for all points (in modes 1..3 -2 cascades the full two-port
// only when Sweep.S2PBufferValid, else it applies each S-parameter's one-path form; -1 always
// cascades). Mask: the S-parameters, bits 1 S11, 2 S21, 4 S22, 8 S12; 15 the whole two-port,
// which also writes the two-port buffer (Sweep.S2PForward, S2PReverse). In mode 0 a lone
// reflection (bit 1) goes to the current direction's reflection block (Sweep.MeasSlot + 1)
// unless ToS11Block sends it to block 1. Points and arrays that do not cover each other are
// left out.
void DeembedPoints(int32_t point, int32_t mask, bool toS11Block);

// Calibration.DelayPhaseTable from the port delays (nothing while the table is empty).
void BuildDelayPhaseTable();
// The line models of both ports into blocks 89..96 (S12 = S21, S22 = S11).
void BuildLineNetworks();
// The ideal transformers presenting TrafoZ1 and TrafoZ2 at the device side into blocks 89..96.
void BuildTransformerNetworks();

// Data space 98 filled with complex noise: magnitude uniform in [0, 1), phase uniform.
void FillNoiseBlock();
// How many times FillNoiseBlock ran so far: a caller whose steps may refill the block (the
// all-point de-embedding does) fills it only when they did not.
uint64_t NoiseFillCount();

// A two-port as S11, S12, S21, S22.
using TTwoPortMatrix = std::array<TComplex, 4>;
// -(A B).
void NegMulComplex(const TComplex& a, const TComplex& b, TComplex& out);
// M11 M22 - M12 M21. When that is exactly zero, j 1e-8 is added to M11 and M22 (of the
// caller's matrix, which is why callers pass a copy) and the determinant computed again.
void DetTwoPort(TTwoPortMatrix& m, TComplex& det);
// The two-port formed by A followed by B (A's port 2 joined to B's port 1).
void CascadeTwoPorts(const TTwoPortMatrix& a, const TTwoPortMatrix& b, TTwoPortMatrix& c);
// The two-port that undoes N when cascaded with it: N'11 = N11/D, N'12 = -N21/D,
// N'21 = -N12/D, N'22 = N22/D with D the (nudged) determinant.
void InvertTwoPort(const TTwoPortMatrix& n, TTwoPortMatrix& inverse);

// What the de-embedding needs of the Port Extensions window: its S-parameter networks
// (mode 3), evaluated into blocks 89..96 for the current grid. The window registers itself
// when it is created; without one mode 3 uses the blocks as they are.
class TPortNetworkView {
public:
    virtual ~TPortNetworkView() = default;
    virtual void EvaluateNetworks() = 0;
};
void SetPortNetworkView(TPortNetworkView* view);

}  // namespace quib
