#include "platform/clipboard.h"

#include <SDL.h>

std::string SdlClipboard::pasteText() {
  if (SDL_HasClipboardText() != SDL_TRUE) return {};
  char* text = SDL_GetClipboardText();  // never null; empty with an error set when it fails
  if (text == nullptr) return {};
  std::string result(text);
  SDL_free(text);
  return result;
}
