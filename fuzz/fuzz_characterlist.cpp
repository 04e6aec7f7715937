// The character listing over a folder of arbitrary character files. The
// first byte picks the session filter; then records of [name length][name]
// [size, 2 bytes][plain text] become "player/fz/<name>.mpc", each scrambled
// for its name as the game scrambles it. Whatever the names and contents,
// at most 32 rows are listed and every listed name is a valid name that
// fits its record.
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUICharacters.h"
#include "Main/qxPlayer.h"
#include "Platform/platDirCache.h"
#include "Platform/platFile.h"
#include "fuzzSupport.h"
#include "genCharacter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr size_t kMaxName = 40;
constexpr int kMaxFiles = 34;

fuzzAim gListed("a character listed");

// The personalities in the run's working folder, on the real file system
// since the listing searches a folder.
bool Start()
{
    static bool ready = false;
    if (ready)
        return true;
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage =
        fuzzSupport_Quiet;
    stdCore_Startup(&hooks);
    if (!genCharacter_WritePersonalities("."))
        abort();
    ready = true;
    return true;
}

// Bytes the host cannot hold in a file name become '_'.
std::string HostName(const uint8_t* data, size_t size)
{
    std::string name(reinterpret_cast<const char*>(data), size);
    for (char& c : name)
        if (c == '/' || c == 0)
            c = '_';
    return name;
}

void WriteFiles(const uint8_t* data, size_t size)
{
    std::error_code ignored;
    std::filesystem::remove_all("player", ignored);
    std::filesystem::create_directories("player/fz", ignored);
    size_t at = 0;
    for (int files = 0; files < kMaxFiles && at < size; files++) {
        const size_t nameSize = data[at++] % (kMaxName + 1);
        if (at + nameSize + 2 > size)
            break;
        const std::string name = HostName(data + at, nameSize);
        at += nameSize;
        size_t textSize = data[at] | (size_t)data[at + 1] << 8;
        at += 2;
        if (textSize > size - at)
            textSize = size - at;
        const std::string plain(reinterpret_cast<const char*>(data + at), textSize);
        at += textSize;
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::string file = name + ".mpc";
        std::ofstream("player/fz/" + file, std::ios::binary) << genCharacter_Scramble(file, plain);
    }
    platDirCache_Flush();
}

} // namespace

FUZZ_TARGET(data, size)
{
    if (size < 1 || size > 1 << 16 || !Start())
        return 0;
    WriteFiles(data + 1, size - 1);
    drevPlayer_aPlayers[0] = drevPlayerRec{};
    drevPlayer_pLocal = &drevPlayer_aPlayers[0];
    qxGUI_aPlayerName[0] = u'f';
    qxGUI_aPlayerName[1] = u'z';
    qxGUI_aPlayerName[2] = 0;
    const qxGUICharFilter filters[4] = {{1, 0, 0, 0}, {0, 1, 0, 3}, {0, 1, 2, 5}, {0, 0, 0, 8}};
    static stdMenuList list;
    static stdMenuElement box;
    const int rows = qxGUICharacters_List(&list, &box, data[0] % 40, &filters[data[0] % 4]);
    if (rows < 0 || rows > QXGUICHAR_MAX_SLOTS)
        __builtin_trap();
    gListed.Reached(rows > 0);
    for (int i = 0; i < rows; i++) {
        const qxCharacterRec* slot = qxGUICharacters_Slot(i);
        if (!slot || !qxPlayer_IsValidName(slot->name))
            __builtin_trap();
        size_t length = 0;
        while (length < QXPLAYER_NAME_CHARS && slot->name[length])
            length++;
        if (length >= QXPLAYER_NAME_CHARS)
            __builtin_trap();
    }
    stdMenu_ListFree(&list);
    drevPlayer_pLocal = nullptr;
    return 0;
}
