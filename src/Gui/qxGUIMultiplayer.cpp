// Until the multiplayer screens are built there is no session to join or host.
#include "Gui/qxGUIMultiplayer.h"

int qxGUIMultiplayer_Show() { return -1; }
int qxGUIMultiplayer_LobbyStart() { return 0; }
int qxGUIMultiplayer_IsLobbyLaunched() { return 0; }
