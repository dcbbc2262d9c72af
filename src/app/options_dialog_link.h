#pragma once

class OptionsDialog;
class WORLD;

// What the options dialog reaches in a running WORLD: the joystick scan, the display's modes, the audio devices
// and re-opening audio, and the restart request. Connected when the WORLD is built, cut before it goes.
void connectOptionsDialog(OptionsDialog& dialog, WORLD& world);
void disconnectOptionsDialog(OptionsDialog& dialog);
