// The tabbed setup screens of the main and escape menus.
#pragma once

void qxGUISetup_Show();
