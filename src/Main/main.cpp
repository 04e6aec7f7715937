// Program entry: hands the command line to the window layer.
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
    stdWinApp_Main(0, 0, commandLine.c_str(), 1, "Varkhollow");
    platWindow_Shutdown();
    return 0;
}
