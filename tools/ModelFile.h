// tools/ModelFile.h
#pragma once
#include <string>

namespace quib {

// Model files (".mod") of the model-fitting tool: the model, its variables and sub-expressions,
// the fit range and the whole spline set-up, one "key=value" line each (CR LF), in a fixed
// order. Two keys occur twice and are told apart by their place: "OptYP0=" and "OptZP0=" first
// hold the end derivatives (reals) and, as the last two lines, the check boxes that take them
// from the data (Booleans); the grid keys "OptSF1=" and "OptSF2=" equal the keys of the spline
// range. The reader therefore looks for each key from the line after the previous hit.

// The file's text from the settings (Tools); PictureName is written as "OptImage=" (name only).
std::string ModelFileText(const std::string& pictureName);

// Reads a model file into the settings. False, changing nothing, when the file cannot be opened.
// A missing key keeps its setting, except: "OptIText=" (empty), "OptRestrictF=" (off), the
// sub-expression aliases (empty) and texts ("1"). Values outside their lists (page, target,
// destination, spline mode, order, grid size 2..30) are refused like missing keys, and the
// picture's name keeps only its name part, so a file cannot point the window at other folders.
bool ReadModelFile(const std::string& fileName);

}  // namespace quib
