#pragma once
// OpenGL declarations: OpenGL 3.3 core on the desktop (entry points resolved by libGL), OpenGL ES 3
// in a browser build. Only the device includes this.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
