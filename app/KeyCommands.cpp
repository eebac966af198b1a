#include "app/KeyCommands.h"

#include "core/StringUtils.h"

namespace quib {

namespace {

bool Exactly(TKeyModifiers m, bool shift, bool ctrl, bool alt) {
    return m.Shift == shift && m.Ctrl == ctrl && m.Alt == alt;
}

TKeyAction Run(TKeyCommand command, int32_t arg = 0) { return {command, arg, false}; }

TKeyAction ModifiedKey(int32_t key, TKeyModifiers m, const TKeyConditions& c) {
    if (Exactly(m, false, false, true) && key >= '1' && key <= '9') return Run(TKeyCommand::LoadDefaultState, key - '0');
    if (Exactly(m, false, true, true)) {
        switch (key) {
            case 'W': return Run(TKeyCommand::WhiteGrids);
            case 'X': return c.OldSystem ? Run(TKeyCommand::ToggleSoundMixer) : TKeyAction{};
            case 'R': return Run(TKeyCommand::ShowScriptWindow);
            case 'S': return Run(TKeyCommand::ToggleDataServer);
            case 'T': return Run(TKeyCommand::ToggleTCPServers);
            default: return {};
        }
    }
    if (Exactly(m, true, true, false)) {
        if (key == 'C' && !c.SweepRunning) return Run(TKeyCommand::ShowFlashChecksum);
        if (key == 'X' && c.OldSystem) return Run(TKeyCommand::ToggleSelectIsMute);
    }
    return {};
}

TKeyAction PlainKey(int32_t key, const TKeyConditions& c) {
    switch (key) {
        case KeyRight: return c.DirectionMenuOffered ? Run(TKeyCommand::Forward) : TKeyAction{};
        case KeyLeft: return c.DirectionMenuOffered ? Run(TKeyCommand::Reverse) : TKeyAction{};
        case KeyF1: return Run(TKeyCommand::Help);
        case KeyF2: return Run(TKeyCommand::ToMemory);
        case KeyF3: return Run(TKeyCommand::ThreePort);
        case KeyF5: return Run(TKeyCommand::SaveScreen);
        case KeyF6: return Run(TKeyCommand::Print);
        case KeyF9:
            return c.InstrumentType == BuiltInModel3 && !c.SweepRunning
                       ? Run(TKeyCommand::MultiplierQuickChange)
                       : TKeyAction{};
        default: return {};
    }
}

}  // namespace

TKeyAction KeyDownCommand(int32_t key, TKeyModifiers modifiers, const TKeyConditions& conditions) {
    // The calibrator library loads whatever has the keys.
    if (Exactly(modifiers, true, true, false) && key == 'M') return Run(TKeyCommand::LoadCalibratorLibrary);
    if (conditions.SigGenPanelVisible) return {};
    TKeyAction action = modifiers.Any() ? ModifiedKey(key, modifiers, conditions) : PlainKey(key, conditions);
    action.Consumed = !modifiers.Any();
    return action;
}

TKeyAction KeyPressCommand(char c, const TKeyConditions& conditions) {
    if (conditions.SigGenPanelVisible) return {};
    TKeyAction action;
    action.Consumed = true;
    switch (LowerAscii(c)) {
        case ' ': action.Command = TKeyCommand::SingleSweep; break;
        case '\r': action.Command = TKeyCommand::Enter; break;
        case 'c': action.Command = TKeyCommand::Calibrate; break;
        case 'l':
            if (conditions.PowerLevelsAvailable) action.Command = TKeyCommand::PowerLevels;
            break;
        case 'p': action.Command = TKeyCommand::PortExtensions; break;
        case 'g': action.Command = TKeyCommand::GridOptions; break;
        case 'd': action.Command = TKeyCommand::TraceSettings; break;
        case 'a': action.Command = TKeyCommand::Averaging; break;
        case 'k': action.Command = TKeyCommand::CalibrationKit; break;
        case 'm': action.Command = TKeyCommand::MatchingTool; break;
        case 'x': action.Command = TKeyCommand::CrystalAnalyzer; break;
        case 't': action.Command = TKeyCommand::ThreePortAnalyzer; break;
        case 'n': action.Command = TKeyCommand::Calculator; break;
        case 'h': action.Command = TKeyCommand::Help; break;
        case 'f': action.Command = TKeyCommand::FrequencyAxis; break;
        case 'z': action.Command = TKeyCommand::RepaintTwice; break;
        case '+': action.Command = TKeyCommand::AddTrace; break;
        case '-': action.Command = TKeyCommand::RemoveTrace; break;
        case '0': action.Command = TKeyCommand::CursorOff; break;
        case 4: action.Command = TKeyCommand::WriteDebugFile; break;
        case 19: action.Command = TKeyCommand::ToggleStorageScreen; break;
        case 23: action.Command = TKeyCommand::ToggleCalWarning; break;
        case 24: action.Command = TKeyCommand::ClearStorage; break;
        default:
            if (c >= '1' && c <= '6') {
                action.Command = TKeyCommand::SelectTrace;
                action.Arg = c - '0';
            }
            break;
    }
    return action;
}

}  // namespace quib
