// tests/files/CalFileSample.h
#pragma once
#include "files/CalFile.h"
#include "tests/support/TestFiles.h"

#include <string>

namespace quib::test {

inline std::string CalFixture(const std::string& name) {
    return ReadFileBytes(std::string(QUIB_FILES_FIXTURES) + "/" + name);
}

// A calibration with every record filled: a listed sweep of three points in two segments, a full forward and a reflect-only
// reverse calibration, one LLC standard, one spline model, port extensions with networks. Every
// value has at most 15 significant digits, so a round trip gives it back exactly.
inline TCalFile SampleCalFile() {
    TCalFile f;
    f.InstrumentType = 3;
    f.OperationMode = 0;
    f.TestSetAvailable = true;
    f.DisplayCalOption = 2;
    f.AcquisitionCalOption = 3;
    f.NumPoints = 3;
    f.SweepType = 3;
    f.fUnit = 2;
    f.FStart = 1e6;
    f.FStop = 3e6;
    f.CalStandardModel = 2;
    f.DelayOpen = 1.5e-12;
    f.DelayShort = -2e-12;
    f.DelayLoad = 2e-12;
    f.R_Load = 50.5;
    f.C_Load = 1e-15;
    f.L_Load = 1e-9;
    f.CalExtModelExpr = {"1", "-1", "z2s(50+i*w*1e-9)", "1", "0"};
    f.CalExtModelType = {0, 0, 2};
    f.CalExtModelDelay = {1e-12, 0, 0, 5e-12};
    f.CalDelThru = 3e-11;
    f.CalTThru = 0.99;
    f.CalStdName = "MyKit.ckf";
    f.CalStdComment = "kit comment";
    f.Comment = "golden!!second line";
    TCalFileLLC llc;
    llc.Name = "C100p";
    llc.ESR = "0.1";
    llc.CNom = 1e-10;
    llc.Delay = 1e-11;
    llc.FFrom = 1e6;
    llc.FTo = 1e8;
    llc.InUse = true;
    llc.Measured[0] = {{0.5, -0.5}, {0.25, -0.75}};
    llc.Measured[2] = {{-0.125, 0.875}};
    f.LLCStandards = {llc};
    TSPL spline;
    spline.Alias = "sp_open";
    spline.Count = 2;
    spline.Mode = 2;
    spline.Order = 1;
    spline.Points1 = {{1e6, 1}, {3e6, 0.9}};
    spline.Points2 = {{1e6, 0}, {3e6, -0.1}};
    spline.Coeffs1.resize(2);
    spline.Coeffs2.resize(2);
    spline.Changed = 1;
    f.Splines = {spline};
    f.PortExtDelay1 = 1e-10;
    f.PortExtDelay2 = 2e-10;
    f.PortExtThruDelay = -3e-12;
    f.PortExtDelay3 = 0;
    f.PortExtTimeUnit = 1;
    f.PortExtOn = true;
    f.PortExtMode = 1;
    f.PortExtEmbed = true;
    f.TLineLength1 = 1.5;
    f.TLineLength2 = 2;
    f.TLineLengthUnit = 3;
    f.TLineType = 22;
    f.TLineK0 = 0.104718;
    f.TLineK1 = 0.398776;
    f.TLineK2 = 0.005265;
    f.TLineZ0 = 53.5;
    f.TLineVF = 0.73;
    f.TLineGdc = 0;
    f.TrafoZ1 = 50;
    f.TrafoZ2 = 75;
    f.NetworkAliases = {"zsa", "zsb", "", "", "", "", "", "", "", ""};
    f.NetworkExpressions = {"100/(zsa+100)", "zsa/(zsa+100)", "100/(zsa+100)", "zsa/(zsa+100)", "1", "0", "1", "0",
                     "0", "0", "1", "1", "1", "1", "1", "1", "1", "1"};
    TCalFileDirection& fwd = f.Directions[0];
    fwd.Measured = fwd.Status = 0x3F;
    fwd.Isolation = {{1e-3, 0}, {2e-3, 0}, {3e-3, 0}};
    fwd.Thru = {{0.9, -0.1}, {0.8, -0.2}, {0.7, -0.3}};
    fwd.ThruMatch = {{0.05, 0.01}, {0.06, 0.02}, {0.07, 0.03}};
    fwd.Short = {{-0.95, 0.01}, {-0.9, 0.02}, {-0.85, 0.03}};
    fwd.Open = {{0.97, -0.01}, {0.93, -0.02}, {0.89, -0.03}};
    fwd.Load = {{0.01, 0.001}, {0.02, 0.002}, {0.03, 0.003}};
    TCalFileDirection& rev = f.Directions[1];
    rev.Measured = rev.Status = 0x07;
    rev.Short = {{-1, 0}, {-1, 0}, {-1, 0}};
    rev.Open = {{1, 0}, {1, 0}, {1, 0}};
    rev.Load = {{0, 0}, {0, 0}, {0, 0}};
    f.ListFreqs = {1e6, 2e6, 3e6};
    f.ListSegmentEnds = {0};
    f.SegmentUnits = {1e6, 1e3};
    return f;
}

}  // namespace quib::test
