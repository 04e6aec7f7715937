// The character editor's tables and pictures for the demo data, the tests
// and the table reader's fuzz seeds.
#include "genMultiMenu.h"

#include "genBitmap.h"
#include "genCore.h"

std::string genMultiMenu_BladesText()
{
    return "numblades: 3\n"
           "0: blade0.bm bladegreen0.mat bladegreen1.mat\n"
           "1: blade1.bm bladered0.mat bladered1.mat\n"
           "2: blade2.bm saberblue0.mat saberblue1.mat\n"
           "3: blade3.bm past0.mat past1.mat\n"
           "1: short.bm only\n"
           "2: ..\\up.bm a.mat b.mat\n"
           "not a blade\n";
}

std::string genMultiMenu_ModelsText()
{
    return "nummodels: 5\n"
           "0: ky.3do ky.snd 1\n"
           "1: kz.3do kz.snd 2\n"
           "2: kw.3do kw.snd 1\n"
           "3: kv.3do kv.snd 2\n"
           "4: ku.3do ku.snd 1\n"
           "5: kt.3do kt.snd 1\n"
           "-1: ks.3do ks.snd 1\n"
           "3: kr.3do\n"
           "4: c:\\x.3do kq.snd one\n";
}

bool genMultiMenu_WriteTables(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/misc/blades.dat", genMultiMenu_BladesText());
    ok = genCore_WriteFile(folder + "/misc/models.dat", genMultiMenu_ModelsText()) && ok;
    for (int i = 0; i < 3; i++)
        ok = genBitmap_Write(folder + "/ui/bm/blade" + std::to_string(i) + ".bm",
                             genBitmap_Sample(8, 0, 1, 50, 260, 40 + (uint32_t)i)) &&
             ok;
    return ok;
}

namespace {

bool WriteSeeds(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/blades.txt", "b" + genMultiMenu_BladesText());
    ok = genCore_WriteFile(folder + "/models.txt", "m" + genMultiMenu_ModelsText()) && ok;
    ok = genCore_WriteFile(folder + "/count_too_big.txt", std::string("bnumblades: 99\n0: a.bm b.mat c.mat\n")) && ok;
    ok = genCore_WriteFile(folder + "/negative.txt", std::string("mnummodels: -4\n0: a.3do a.snd 1\n")) && ok;
    return ok;
}

} // namespace

GEN_DEMO("charactertables", 63, genMultiMenu_WriteTables);
GEN_SEEDS("fuzz_charactertables", WriteSeeds);
