// The character editor's turning, running preview: the character's model and
// the small model held at its hand, drawn by the software renderer into a
// buffer of its own and copied into the menu.
#pragma once
#include <cstdint>

struct tVBuffer;

enum : int {
    QXEDITPREVIEW_SIZE = 260,
    QXEDITPREVIEW_HAND_NODE = 12,
};

// The renderer, colormap, buffers, camera, light and load hooks, and the
// held model. 0 when the preview cannot draw (it then draws nothing).
int qxGUIEditPreview_Open();
// Everything Open and LoadModel made; the load hooks and the current
// colormap and camera go back to what they were.
void qxGUIEditPreview_Close();
// The character's model (relative to the model folder) with a fresh thing
// and a puppet on the run cycle. 0 when it does not load: nothing is drawn.
int qxGUIEditPreview_LoadModel(const char* file);
void qxGUIEditPreview_FreeModel();
// One frame at nowMs into surface at (x, y): the buffer cleared, the puppet
// and the turn advanced by the time since the last frame (at most a second).
void qxGUIEditPreview_Draw(tVBuffer* surface, int x, int y, uint32_t nowMs);
