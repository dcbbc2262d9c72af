#pragma once

#include <string>

// The system's text clipboard, as the text fields of the menus see it. The interface is free of SDL so that the
// widgets can be tested with a fake; the game uses SdlClipboard.
class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // The clipboard's text in UTF-8; empty when it holds none or cannot be read.
  virtual std::string pasteText() = 0;
};

// The clipboard of the SDL2 video subsystem (needs an initialised video subsystem).
class SdlClipboard : public TextClipboard {
 public:
  std::string pasteText() override;
};
