// vkgen: writes the demo data set (and fuzz seeds) from code.
//   vkgen demo <folder>     the game data the program plays
//   vkgen seeds <folder>    one seed folder per fuzz target
//   vkgen goldens <folder>  rewrites the golden frames of the whole-frame tests
//                           (tests/Raster/golden); nothing else writes them
#include "genCore.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 ||
        (strcmp(argv[1], "demo") != 0 && strcmp(argv[1], "seeds") != 0 && strcmp(argv[1], "goldens") != 0)) {
        fprintf(stderr, "usage: vkgen demo|seeds|goldens <folder>\n");
        return 2;
    }
    return genCore_RunWriters(argv[1], argv[2]) ? 0 : 1;
}
