// Program entry: hands the window loop the game's calls, then the command line
// as one text to the game's entry point.
#include "Main/qxMain.h"
#include "Main/qxWin.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    stdWinApp_SetProgramCalls(&qxMain_programCalls);
    int result = WinMain(0, 0, commandLine.c_str(), SW_SHOWNORMAL);
    platWindow_Shutdown();
    return result;
}
