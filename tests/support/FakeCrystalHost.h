// tests/support/FakeCrystalHost.h
#pragma once
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "tools/Crystal.h"

#include <array>
#include <string>
#include <vector>

namespace quib::test {

// The crystal analyzer's window as its engine sees it, without widgets: four edit texts in
// their units, and the change handler of the window (merit and resonance info) run on every
// write, as the edits do. Records what the window would show.
class TFakeCrystalHost : public TCrystalHost {
public:
    TFakeCrystalHost() : Engine(*this) {}

    // Texts and units of the edits R, C0, F, X (index 1..4), as the window starts.
    std::array<std::string, 5> Text{"", "19", "0", "10.7", "10000"};
    std::array<double, 5> Unit{1, 1, 1e-12, 1e6, 1000};
    bool Visible = true;
    // Runs the change handler after each write (as the window does).
    bool FollowEdits = true;

    std::string Derived[3], MeritText, ResonanceText, BusyCaption, Recommendation, Clipboard;
    bool BusyVisible = false, RecommendationRed = false;
    std::vector<TCrystalMethod> Methods;
    int Writes = 0;

    TCrystalAnalyzer Engine;

    bool ReadEdit(TXtalParam p, double& value) override { return TryStrToFloat(Text[size_t(p)], value); }
    void WriteEdit(TXtalParam p, double value) override {
        Text[size_t(p)] = FloatToStr(value);
        ++Writes;
        if (!FollowEdits) return;
        Engine.UpdateMerit();
        Engine.UpdateResonanceInfo();
    }
    double UnitFactor(TXtalParam p) const override { return Unit[size_t(p)]; }
    void ShowDerived(const std::string& l, const std::string& c, const std::string& q) override {
        Derived[0] = l;
        Derived[1] = c;
        Derived[2] = q;
    }
    void ShowMerit(const std::string& text) override { MeritText = text; }
    void ShowResonanceInfo(const std::string& text) override { ResonanceText = text; }
    void ShowBusy(bool visible, const std::string& caption) override {
        BusyVisible = visible;
        BusyCaption = caption;
    }
    void ShowRecommendation(const std::string& text, bool red) override {
        Recommendation = text;
        RecommendationRed = red;
    }
    void ShowMethod(TCrystalMethod method) override { Methods.push_back(method); }
    void CopyToClipboard(const std::string& text) override { Clipboard = text; }
    void ProcessMessages() override {}
    bool WindowVisible() const override { return Visible; }
};

}  // namespace quib::test
