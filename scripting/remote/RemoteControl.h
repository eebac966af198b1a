// scripting/remote/RemoteControl.h
#pragma once
#include <cstdint>
#include <string>

class QWidget;

namespace quib {

// What the program's start-up asks of remote control. The script control window must exist
// (CreateScriptWindow, done by the main window as its last window); the entries do nothing
// without it and answer False.

// Creates the script control window once (hidden) and answers it.
class TFormRC;
TFormRC* CreateScriptWindow(QWidget* parent = nullptr);
void DestroyScriptWindow();

// "-tcpip [port]": the command server on Port, the data server on Port + 1 and the file server
// on Port + 2, under remote control. True when all three listen.
bool StartTCPControl(int32_t port);
// "-remote" or a script (loaded before): the window-message interface on its local socket and,
// when a callback was named, the start-up notice to it; then the script or the remote mode starts
// (WM_USER). True when it listens.
bool StartWindowMessageInterface();
// The script window shown (also "-debug") or hidden.
void ShowScriptWindow(bool visible);

}  // namespace quib
