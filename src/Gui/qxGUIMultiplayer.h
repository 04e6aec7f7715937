// The multiplayer screens and the start of a session a lobby launched.
#pragma once

// 1 when a session's level is starting, -1 when the user went back.
int qxGUIMultiplayer_Show();
// 1 when the lobby's session started a level, else 0.
int qxGUIMultiplayer_LobbyStart();
// Whether the program was started by a lobby.
int qxGUIMultiplayer_IsLobbyLaunched();
