// app/FormMainMultipliers.cpp
#include "app/FormMain.h"

#include "core/MultiplierFiles.h"

namespace quib {

void TFormMain::LoadMultiplierTables() { LoadMultiplierTableFiles(); }

bool TFormMain::SaveMultiplierFiles() { return SaveMultiplierTableFiles(); }

}  // namespace quib
