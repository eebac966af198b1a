// app/main.cpp
// quib: the analyzer program.
#include "app/StartUp.h"

int main(int argc, char** argv) { return quib::RunQuib(argc, argv); }
