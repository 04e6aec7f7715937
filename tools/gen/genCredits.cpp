// The credits table of the demo data: headings under "big" keys in the large
// font, names under other keys in the small font; the long texts wrap to
// several lines.
#include "genCore.h"
#include "genText.h"

#include <string>
#include <vector>

namespace {

std::vector<genTextStrEntry> CreditEntries()
{
    return {
        {"credits_title_big", 0, "Varkhollow"},
        {"credits_engine_big", 0, "Engine"},
        {"credits_engine", 0, "Ada Quill, Brin Tollaway, Cato Fenn, Dagny Oster, Elio Marsh, Fara Lindqvist, Gunnar Pike, Hale Merrow"},
        {"credits_art_big", 0, "Art and Sound"},
        {"credits_art", 0, "Dara Vessel, Emmet Rook, Iona Brack, Jory Welk, Kesia Dunmore, Lorcan Ashby, Mira Tallis, Nils Orrin"},
        {"credits_thanks", 0, "Thank you for playing."},
    };
}

bool WriteDemo(const std::string& folder)
{
    return genCore_WriteFile(folder + "/ui/credits.uni", genText_StrTable(CreditEntries()));
}
GEN_DEMO("credits", 52, WriteDemo);

} // namespace
