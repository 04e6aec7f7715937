// The sight overlay (a scope over the 3D view) and the full-screen frame
// overlay, each placed and scaled by the view size and its anchor.
#pragma once

int qxHudSight_Startup();
void qxHudSight_Shutdown();
int qxHudSight_Open();
void qxHudSight_Close();
void qxHudSight_Erase();
void qxHudSight_Draw();

int qxHudScreen_Startup();
void qxHudScreen_Shutdown();
int qxHudScreen_Open();
void qxHudScreen_Close();
void qxHudScreen_Erase();
void qxHudScreen_Draw();
