// display/traces/LabelRefresh.h
#pragma once
#include "state/Colors.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// The texts and visibilities the main window's label refresh puts on its labels, from the
// program state. Texts are Windows-1252, with CR LF between lines where a label has two.

// S := Text when S is empty, else S, CR LF and Text.
void AppendLine(const std::string& text, std::string& s);

// The limit tester's label: the comment, legend and result as the tester's display
// settings ask, and "PASS" / "FAIL" by the result's first character. Empty text: the label is
// hidden. Colour: green for a pass and red for a failure, unless the colours are fixed; none
// leaves the label's colour as it was.
struct TSpecLabel {
    std::string Text;
    std::optional<TColor> Color;
};
TSpecLabel SpecLabelContent();

// Every trace's unit text follows its display format.
void UpdateTraceUnits();
// A shown trace on the rectangular diagram has a reference label; a shown trace has a division
// label unless it is a Smith chart or the LCR readout.
bool RefLabelShown(int32_t trace);
bool DivLabelShown(int32_t trace);

// The marker caption's columns: 0 the markers' x texts, 1..6 the traces' values. With a marker
// in use, column n is shown for a shown trace with its markers on that is no LCR readout, and
// column 0 with any of them; without a marker in use all are hidden.
std::array<bool, 7> CaptionColumnsShown();
// Their texts: one line per marker up to the first free slot; column 0 the x text, column n
// trace n's value (a delta marker's difference), for the markers the trace shows.
std::array<std::string, 7> MarkerReadoutColumns();

// "Start Time= " / "Stop Time= ", the time axis end in the time unit and its name.
std::string TimeAxisLabelText(bool stop);
// The port extension's delays label: shown while the port extension is on with ideal delays
// and the user asked to see them. Its two lines, "Dly1=" and "Dly2=", give each delay cut to
// four significant digits with its SI prefix and "s".
bool PortExtDelaysShown();
std::string PortExtDelaysText();
// The port extension's mode label ("Dly", "dTL", "emb" ...), shown while it is on.
bool PortExtLabelShown();
std::string PortExtLabelText(const std::string& current);
// "Z0 = " and the real part, "+ " and the imaginary part of the Smith chart's reference
// impedance ("%8.1f", " Ohm").
std::string RenormZ0LabelText(bool imaginary);
// The hint of the span label on a linear sweep: the frequency per grid division, three
// significant digits with its prefix, "Hz/    " and CentreHint. Nothing for other sweeps.
std::optional<std::string> FrequencyStepHint(const std::string& centreHint);

}  // namespace quib
