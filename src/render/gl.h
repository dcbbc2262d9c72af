#pragma once

// One place that pulls in GLEW (which must come before the GL headers) and GLU.
#include <GL/glew.h>
#include <GL/glu.h>
