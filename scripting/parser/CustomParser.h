// scripting/parser/CustomParser.h
#pragma once
#include "scripting/parser/ComplexParser.h"

#include <array>
#include <memory>
#include <string_view>

namespace quib {

// The shared compiler of the custom traces: slots 0..5 hold Cust1..Cust6, slots 6..15 the
// sub-expressions Sub1..Sub10. Its variables are CustomVariableTable, in that order, so that the
// position of a name is its index in Scripting.CustomArgs. Null until the main window's start-up
// creates it; one evaluation at a time (GUI thread).
inline std::unique_ptr<TComplexParser> CustomParser;

inline constexpr int CustomSlotCount = 16;
inline constexpr int CustomTraceSlot(int trace) { return trace - 1; }  // trace 1..6
inline constexpr int CustomSubSlot(int sub) { return 5 + sub; }        // sub 1..10

// The variables of the custom traces in their fixed order. Formulas and stored aliases refer to
// them by name, the evaluation by position: the order is part of the program's interface and
// never changes.
inline constexpr std::array<std::string_view, 162> CustomVariableTable = {
    "f", "w", "s", "S21", "S11", "S12", "S22", "Mem1", "Mem2", "Mem3", "Mem4", "Gated1", "a_", "b_", "c_",
    "M21", "M11", "M12", "M22", "SS", "SL", "Clock", "n",
    "s_11", "s_12", "s_13", "s_21", "s_22", "s_23", "s_31", "s_32", "s_33",
    "p1", "p2", "p3", "p4", "cus1", "cus2", "cus3", "cus4", "cus5", "cus6",
    "delay_s21", "delay_s11", "delay_s12", "delay_s22", "delay_mem1", "delay_mem2", "delay_mem3", "delay_mem4",
    "sub1", "sub2", "sub3", "sub4", "sub5", "sub6", "t",
    "m_open", "m_short", "m_load", "m_thru", "m_thrumatch", "u11", "u21", "u12", "u22",
    "ad1", "ad2", "ad3", "ad4", "ad5", "ad6", "n_top", "noise",
    "cphase_s21", "cphase_s11", "cphase_s12", "cphase_s22",
    "cphase_mem1", "cphase_mem2", "cphase_mem3", "cphase_mem4",
    "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "opt",
    "os1", "os2", "os3", "os4", "os5", "os6", "os7", "os8", "os9", "os10",
    "os11", "os12", "os13", "os14", "os15", "os16", "os17", "os18", "os19", "os20",
    "s_open", "s_short", "s_load", "sub7", "sub8", "sub9", "sub10",
    "mem5", "mem6", "mem7", "mem8", "mem9", "mem10", "spline", "s_dm", "s_dm_sym",
    "spline0", "spline1", "spline2", "spline3", "spline4", "spline5", "spline6", "spline7", "spline8", "spline9",
    "s_thru", "s_thrumatch",
    "plot1", "plot2", "plot3", "plot4", "plot5", "plot6", "plot7", "plot8", "plot9", "plot10",
    "cphase_cus1", "cphase_cus2", "cphase_cus3", "cphase_cus4", "cphase_cus5", "cphase_cus6",
    "gated2", "gated3", "gated4", "gated5", "gated6",
};
inline constexpr int CustomVariableCount = static_cast<int>(CustomVariableTable.size());

// The position of a variable of the table (exact spelling), for the code that fills the
// argument vector; in a constant expression a name that is not in the table does not compile.
constexpr int CustomVariableIndex(std::string_view name) {
    for (size_t i = 0; i < CustomVariableTable.size(); ++i)
        if (CustomVariableTable[i] == name) return static_cast<int>(i);
    throw "not a custom-trace variable";
}

// The names the user may give a second name, in the order of Scripting.CustomAliases.
inline constexpr std::array<std::string_view, 34> AliasableNames = {
    "S21", "S11", "S12", "S22", "Mem1", "Mem2", "Mem3", "Mem4",
    "sub1", "sub2", "sub3", "sub4", "sub5", "sub6", "sub7", "sub8", "sub9", "sub10",
    "Mem5", "Mem6", "Mem7", "Mem8", "Mem9", "Mem10",
    "spline0", "spline1", "spline2", "spline3", "spline4", "spline5", "spline6", "spline7", "spline8", "spline9",
};

}  // namespace quib
