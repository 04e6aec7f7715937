// Program entry: the command line as one text, handed to the game's entry point.
#include "Main/qxWin.h"
#include "Platform/platWindow.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    int result = WinMain(0, 0, commandLine.c_str(), SW_SHOWNORMAL);
    platWindow_Shutdown();
    return result;
}
