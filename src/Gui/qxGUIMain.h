// The main menu and the escape menu, as far as the top-level states need
// them until their screens are built: the main menu's first show starts the
// single-player story as a new user's "Single player, New game" does, a
// later show quits; the escape menu returns to the main menu.
#pragma once

void qxGUIMain_Show();
void qxGUIEsc_Show();
// Back to a first show (tests).
void qxGUIMain_Reset();
