// files/DataFileReader.h
#pragma once
#include "files/TouchstoneOptions.h"
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Reading measured data from files into the data spaces, the plot spaces and the two- and
// three-port buffers, with the file's frequency grid taken over as the sweep.
//
// Every reader reads the whole file into a temporary structure first and checks it; only a
// file that is accepted changes anything, so a refused, failed or cancelled load leaves the
// data and the sweep as they were.

// Kinds of data files.
inline constexpr int32_t OnePortFile = 1;
inline constexpr int32_t TwoPortFile = 2;
inline constexpr int32_t ThreePortFile = 3;

// Reads a data file of Kind (1 one-port into Target; 2 two-port into S21, S11, S12, S22 and
// the two-port buffer; 3 three-port into S21..S22 and the three-port blocks). One-port targets:
// a data space 0..97 (0..3 also the corrected values), or -23 - k for plot space k (0..9). An
// empty FileName opens the kind's open dialog (Title its caption for kind 1) and returns the
// chosen name. Kinds 2 and 3 use the target only to refuse binary files for a negative one.
// True when the data went where the kind says; a two-port file whose grid no sweep reproduces
// may go to plot spaces 0..3 instead, which answers False.
bool ReadDataFile(int32_t kind, int32_t target, std::string& fileName, const std::string& title = {});

// The largest data file the readers take: room for the point limit's rows and a long header.
// Every load (menus, drop, command line, remote control) refuses a larger file before reading
// it, with a status text that says so.
int64_t DataFileByteLimit();

// ReadDataFile for the load commands: the comment list is dropped first, a successful load
// leaves the three-port reference impedances at 50 ohms (and a one-port load below target 4
// the two-port buffer invalid), and the comment window shows when "snp_auto=" asks for it.
bool LoadDataFile(int32_t kind, int32_t target, std::string& fileName, const std::string& title = {});

// A Touchstone file as read, before anything of the program changes.
struct TTouchstoneData {
    TTouchstoneOptions Options;
    bool ListTypeFound = false;  // a "! ListType=Lin|Log|List" header line
    int32_t ListType = 1;        // 1 linear, 2 logarithmic, 3 listed
    int64_t Rows = 0;            // data rows, those beyond the limit too
    TFloatArray Frequencies;     // Hz, one per stored row
    // Values per stored row, converted to 50 ohms: kind 1 one array; kind 2 four in the order
    // S21, S11, S12, S22; kind 3 nine in the order S11 S12 S13 S21 S22 S23 S31 S32 S33.
    std::vector<TComplexArray> Values;
    double FirstFreq = 0, LastFreq = 0;  // in the file's unit
    TGridStatistics Grid;
};

enum class TTouchstoneResult { Read, NotOpened, OptionRefused, FrequencyRefused };

// Reads the Touchstone file of Kind ports (1..3): header lines (the "!" ones go to the comment
// list), option line, then rows of 1 + 2 Kind^2 numbers, of which at most Limit are stored.
// Read also when no row could be read (Rows 0). The frequencies of a sweep never fall and are
// never negative: such a row refuses the file (FrequencyRefused), except that in a two-port
// file a falling frequency begins the noise parameters, which end the S-parameter rows.
TTouchstoneResult ReadTouchstoneFile(const std::string& fileName, int32_t kind, int64_t limit, TTouchstoneData& data);

// The lower-cased name ends with Ext where Ext first occurs in it.
bool NameEndsWithExt(const std::string& lowerName, const std::string& ext);

}  // namespace quib
