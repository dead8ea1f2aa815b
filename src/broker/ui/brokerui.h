#pragma once

class TProcessTunnel;
class TSignonWindowDelegate;

// Installs the windowed program's side of the broker: the Qt message box, the interactive
// sign-on windows, the "Connect To" server choice, the secure tunnel with its prompts, and the
// hourglass cursor of remote calls (call-layer calls, direct broker calls, connect and close).
// The program calls it once at start, after creating its TKalveraApplication and before
// OpenSession.
void InstallBrokerUi();
// Puts the broker's non-interactive defaults back (tests).
void UninstallBrokerUi();

// The installed pieces (valid after InstallBrokerUi).
TSignonWindowDelegate& SignonWindowDelegate();
TProcessTunnel& ProcessTunnel();
