// The items file, the icon bar's bitmaps and the two overlays' bitmaps of the
// demo data.
#include "genItems.h"

#include "genBitmap.h"
#include "genCore.h"

namespace {

// Pixels outside the inset stay 0. The ring at the inset is the border, and the inside is the
// fill: a size of 40 with inset 4 puts the ring on rows and columns 4 and 35.
genBitmapFrame Square(int size, uint8_t fill, uint8_t border, int inset)
{
    genBitmapFrame f;
    f.width = f.height = size;
    f.pixels.assign((size_t)size * size, 0);
    for (int y = inset; y < size - inset; y++)
        for (int x = inset; x < size - inset; x++) {
            const bool edge = x == inset || y == inset || x == size - 1 - inset || y == size - 1 - inset;
            f.pixels[(size_t)y * size + x] = edge ? border : fill;
        }
    return f;
}

// A fill of 0 leaves only the ring nonzero.
genBitmapFrame Frame(int size, uint8_t colour, int inset)
{
    genBitmapFrame f = Square(size, 0, colour, inset);
    return f;
}

bool WriteBoth(const std::string& folder, const std::string& stem, const std::vector<genBitmapFrame>& frames)
{
    // The stem gets "8" or "16" added before ".bm", one name for each depth.
    return genBitmap_WriteBothDepths(folder + "/ui/bm/" + stem + "8.bm", folder + "/ui/bm/" + stem + "16.bm", frames);
}

bool WriteDemo(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/misc/items.dat", genItems_DemoText());
    // Three frames whose rings move inward by 2 pixels per frame.
    ok &= WriteBoth(folder, "forceBrack", {Frame(40, 200, 0), Frame(40, 220, 2), Frame(40, 240, 4)});
    ok &= WriteBoth(folder, "IcDefau", {Square(24, 30, 63, 0)});
    // One icon per demo bin with an icon (items and powers): "ic" and the
    // first five letters of the bin's name.
    ok &= WriteBoth(folder, "icfield", {Square(24, 120, 63, 0)});
    ok &= WriteBoth(folder, "icmedki", {Square(24, 100, 63, 0)});
    ok &= WriteBoth(folder, "icspeed", {Square(24, 170, 63, 0)});
    // The sight (a ring with a cross) and the four corner pieces of the frame
    // overlay.
    genBitmapFrame sight = Frame(64, 63, 8);
    for (int i = 0; i < 64; i++) {
        sight.pixels[(size_t)32 * 64 + i] = 60;
        sight.pixels[(size_t)i * 64 + 32] = 60;
    }
    ok &= WriteBoth(folder, "00SiteA", {sight});
    for (const char* corner : {"HudA", "HudB", "HudC", "HudD"})
        ok &= WriteBoth(folder, corner, {Square(40, 90, 63, 0)});
    return ok;
}
GEN_DEMO("items", 53, WriteDemo);

bool WriteSeeds(const std::string& folder)
{
    bool ok = true;
    for (const auto& f : genItems_Fixtures())
        ok &= genCore_WriteFile(folder + "/" + f.first, f.second);
    ok &= genCore_WriteFile(folder + "/demo.dat", genItems_DemoText());
    return ok;
}
GEN_SEEDS("fuzz_items", WriteSeeds);

} // namespace

// Whitespace-separated columns: name, number, min, max, hex flags and an optional "cog=" script.
// Lines starting with "#" are comments, and "end" ends the list.
std::string genItems_DemoText()
{
    return "# bin         number  min    max   flags  script\n"
           "# weapon 0 (bare hands) is never held: the number keys 1 and 2 take weapons 1 and 2\n"
           "unarmed       1       0      1     0x004\n"
           "blade         2       0      1     0x004  cog=wp_blade.cog\n"
           "crossbow      3       0      1     0x004  cog=wp_bow.cog\n"
           "bolts         11      0      100   0x000\n"
           "battery       13      0      200   0x000\n"
           "mana          14      0      400   0x000\n"
           "medkit        40      0      9     0x002\n"
           "fieldlight    42      0      1     0x002  cog=door.cog\n"
           "speed         21      0      4     0x008  cog=switch.cog\n"
           "# shields are held from the start (0x20) and take part of every blow (0x10) through their script\n"
           "shields       60      0      200   0x030  cog=shields.cog\n"
           "# the secrets found and there are, the number of the first goal's text, the goals' flags\n"
           "secretsfound  70      0      100   0x000\n"
           "secrets       71      0      100   0x000\n"
           "firstgoal     99      0      99999 0x000\n"
           "goal0         100     0      7     0x000\n"
           "goal1         101     0      7     0x000\n"
           "goal2         102     0      7     0x000\n"
           "goal3         103     0      7     0x000\n"
           "end\n";
}

// The keys are file names. std::map keeps them sorted, so the seeds are written in name order.
std::map<std::string, std::string> genItems_Fixtures()
{
    return {
        {"endfirst.dat", "end\nmedkit 40 0 9 0x2\n"},
        {"fourwords.dat", "medkit 40 0 9\nend\n"},
        {"bin200.dat", "medkit 40 0 9 0x2\nbad 200 0 1 0x2\nlate 41 0 1 0x2\n"},
        {"binminus.dat", "medkit 40 0 9 0x2\nbad -1 0 1 0x2\n"},
        {"flags33bits.dat", "medkit 40 0 9 0x2\nbad 41 0 1 0x1ffffffff\n"},
        {"twocogs.dat", "medkit 40 0 9 0x2 cog=first.cog cog=second.cog\nend\n"},
        {"cogpath.dat", "medkit 40 0 9 0x2 cog=..\\secret.cog\nend\n"},
    };
}
