// The icon bar of the current item and power, and the items file that names
// each bin's icon and script.
#pragma once

int qxHudInv_Startup();
void qxHudInv_Shutdown();
int qxHudInv_Open();
void qxHudInv_Close();
void qxHudInv_Erase();
void qxHudInv_Draw();
// Reads "misc\items.dat" (the level's items).
int qxHudInv_LoadItems();
