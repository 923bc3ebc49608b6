#pragma once

#include <functional>

class TFm_Identifiez_Vous;
class Tdm_Medic;
class Tfm_Main;

// How the windows of one workstation meet, made once at start-up. The login knows nothing
// of the main window, nor the data module of any window: they meet here.

// The main window shows the logged-in user's values and the connection in use, and its
// closing procedure answers the login's "quit?".
void linkLoginToMainWindow(TFm_Identifiez_Vous* login, Tfm_Main* mainWindow);

// What goes wrong in the data module outside any window's command (a re-read after another
// workstation's change, a lost connection) is shown over the active window.
void reportDataModuleFailures(Tdm_Medic* dataModule);

// SIGTERM and SIGINT end the program as closing it would, without its question: every record
// being typed is stored if the database takes it, the connection is closed, and the program
// returns 0 from its event loop (`quit`, which ends every event loop unless told otherwise).
void endOnShutdownSignals(Tdm_Medic* dataModule, std::function<void()> quit = {});
