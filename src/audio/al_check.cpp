/*
 * Wraps alGetError, whose read also resets the error state, so a reported error is not seen again.
 */
#include "audio/al_check.h"

#include <AL/al.h>

#include "s/log.h"

bool reportAlError(const char* prefix) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return false;
  const ALchar* text = alGetString(error);
  logError(prefix, text != nullptr ? text : "unknown error");
  return true;
}

void clearAlError() { alGetError(); }
