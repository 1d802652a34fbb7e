#pragma once
// The GL 3.3 core entry points, dispatched by libOpenGL to whatever context is current on the
// calling thread (ours on EGL, or another library's GLX context on its own thread).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
