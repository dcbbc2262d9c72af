#pragma once

// The toolkit's widget headers. They pull in X11's, which declare a type KeySym and macros such as None and Bool:
// names that the game's own input records and GoogleTest use too. X11's type is renamed while the toolkit's headers
// are read and the macros are dropped afterwards, so both can be included in one file in any order.
#define KeySym FltkX11KeySym
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#undef KeySym
#undef None
#undef Bool
#undef Status
#undef True
#undef False
