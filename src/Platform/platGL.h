// The OpenGL backend of the 3D device stand-in (plat3D.h). It draws into an
// off-screen framebuffer of its own hidden SDL window's context, so it never
// disturbs the presenter's renderer: a scene starts from the back-buffer
// surface's pixels and ends by reading the picture back into that surface,
// which the display then flips as usual. Transformed vertices go to clip
// space with w = 1/rhw (perspective-correct texturing), depth clamped, every
// texture repeats.
#pragma once

// Releases the GL context and its window (idempotent).
void platGL_Shutdown();
// The context's renderer name (empty before a device was opened).
const char* platGL_GetRendererName();
